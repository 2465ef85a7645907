#pragma once

namespace bn {

// Something that reads a description into a model. Never deleted through this interface.
class Parser {
public:
    virtual void parse() = 0;

protected:
    ~Parser() = default;
};

} // namespace bn
