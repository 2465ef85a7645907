#pragma once
// The library's COM-style component model: interfaces named by 16-byte identifiers, reference
// counts and a query. DOA::CUnknown is the one implementation of the root interface.

#include <cstdint>

namespace DOA {

// An interface identifier in the usual little-endian layout of a GUID.
struct GUID {
    uint32_t data1;
    uint16_t data2;
    uint16_t data3;
    uint8_t data4[8];
};
static_assert(sizeof(GUID) == 16, "16-byte identifier");

constexpr int32_t noInterface = int32_t(0x80004002u);

// 00000000-0000-0000-C000-000000000046
constexpr GUID IID_IUnknown{0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr GUID IID_IProcess2{0x297F5760, 0x2366, 0x11D2, {0x81, 0x7A, 0x00, 0x60, 0x08, 0x9A, 0x89, 0x16}};
constexpr GUID IID_IProcess{0x297F5761, 0x2366, 0x11D2, {0x81, 0x7A, 0x00, 0x60, 0x08, 0x9A, 0x89, 0x16}};
constexpr GUID IID_IProcessGroup{0xE01FF6A0, 0x3865, 0x11D2, {0xB4, 0xBE, 0xB8, 0x7E, 0x91, 0x8E, 0x1B, 0x5A}};
constexpr GUID IID_IProcessType2{0x297F5762, 0x2366, 0x11D2, {0x81, 0x7A, 0x00, 0x60, 0x08, 0x9A, 0x89, 0x16}};
constexpr GUID IID_IProcessType{0x51811C94, 0x80D1, 0x11D3, {0xA4, 0xB0, 0x00, 0x60, 0x94, 0xEB, 0x6D, 0x0A}};
constexpr GUID IID_DSPManagerService{0x27B87CA0, 0x2294, 0x11D2, {0x81, 0x7A, 0x01, 0x60, 0x08, 0x9A, 0x89, 0x16}};

// Byte by byte, as the query compares them.
bool SameIdentifier(const GUID& a, const GUID& b);

class IUnknown {
public:
    virtual int32_t QueryInterface(const GUID& identifier, void** out) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;

protected:
    ~IUnknown() = default;
};

// The unknown that answers for the object itself, never for an outer object that aggregates
// it: the base of CUnknown. Its operations are the root interface's, in the same order, so an
// object hands out this part wherever the root interface is asked of it.
class INondelegatingUnknown : public IUnknown {
protected:
    ~INondelegatingUnknown() = default;
};

// Born with one reference held by its creator; the last Release deletes it. A plain object is
// its own outer unknown.
class CUnknown : public INondelegatingUnknown {
public:
    explicit CUnknown(IUnknown* outer = nullptr);
    virtual ~CUnknown();
    CUnknown(const CUnknown&) = delete;
    CUnknown& operator=(const CUnknown&) = delete;

    // The root identifier hands out this object with one more reference; any other empties the
    // out pointer and answers 0x80004002. Derived classes test their own identifiers first.
    int32_t QueryInterface(const GUID& identifier, void** out) override;
    uint32_t AddRef() override;
    uint32_t Release() override;

    IUnknown* GetOuterUnknown() const { return outer_; }

protected:
    // Stores the interface in out and adds a reference to it: the last step of every query.
    static int32_t GetInterfaceWithReference(IUnknown* interfacePart, void** out);

private:
    int32_t references_ = 1;
    IUnknown* outer_;
};

} // namespace DOA
