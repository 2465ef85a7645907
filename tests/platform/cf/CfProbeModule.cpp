// Loaded by the platform::cf tests: a function to find, and values made by this object's own
// copy of the library for the test program to release after this object is gone.
#include "Collections.h"
#include "Data.h"
#include "Number.h"
#include "String.h"

using namespace platform::cf;

extern "C" __attribute__((visibility("default"))) int cfProbeAnswer()
{
    return 42;
}

// A dictionary of every kind of value, with one reference for the caller.
extern "C" __attribute__((visibility("default"))) Dictionary* cfProbeMakeDictionary()
{
    Dictionary* dictionary = Dictionary::create();
    Ref<String> name(String::create("Made by the probe", Encoding::Utf8));
    Ref<Number> number(Number::createFloat64(2.5));
    Ref<Boolean> flag(Boolean::create(true));
    const unsigned char bytes[] = {1, 2, 3, 4};
    Ref<Data> data(Data::create(bytes, sizeof bytes));
    Ref<Array> array(Array::create());
    array->append(name.get());
    array->append(number.get());
    dictionary->set("name", name.get());
    dictionary->set("number", number.get());
    dictionary->set("flag", flag.get());
    dictionary->set("data", data.get());
    dictionary->set("array", array.get());
    return dictionary;
}
