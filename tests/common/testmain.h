#pragma once
// Lets several test classes live in one test program: each file registers its class with
// KTEST_REGISTER(Class) and the folder's program runs them all.

#include <QObject>
#include <functional>
#include <vector>

namespace TestRegistry {
using Factory = std::function<QObject *()>;
std::vector<Factory> &all();
struct Add
{
    explicit Add(Factory f) { all().push_back(std::move(f)); }
};
} // namespace TestRegistry

#define KTEST_REGISTER(Class) static TestRegistry::Add kTestRegistryAdd##Class([] { return new Class; });
