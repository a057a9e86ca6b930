#pragma once

#include <cstdlib>
#include <string>

// Sets an environment variable (or removes it, for no value) and restores
// it when the scope ends.
struct ScopedEnvironment
{
    ScopedEnvironment (const char* variableName, const char* value) : name (variableName)
    {
        if (const auto* old = std::getenv (name))
            previous = old, hadValue = true;
        value != nullptr ? ::setenv (name, value, 1) : ::unsetenv (name);
    }

    ~ScopedEnvironment()
    {
        hadValue ? ::setenv (name, previous.c_str(), 1) : ::unsetenv (name);
    }

    ScopedEnvironment (const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator= (const ScopedEnvironment&) = delete;

    const char* name;
    std::string previous;
    bool hadValue = false;
};
