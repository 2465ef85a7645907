#pragma once

namespace bn {

// How often a channel occurs in the channel lists of the loaded key contents. Counted by the
// loader thread only: neither atomic nor locked. No lower bound: dec below 0 goes negative.
class ObjectCounter {
public:
    ObjectCounter() = default;
    virtual ~ObjectCounter();

    virtual void inc();
    virtual void dec();
    virtual int getCount() const;

private:
    int count_ = 0;
};

} // namespace bn
