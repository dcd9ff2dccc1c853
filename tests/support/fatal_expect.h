// Checks that a statement ends in a given fatal error: the message and the
// module it names (the line is the code's own). Needs ScopedFatalThrow (or
// a ResourceEngine) in scope.
#pragma once

#include "engine/system/fatal.h"

#include <gtest/gtest.h>

#include <string>

namespace vorn::test {

// "message\nFile: module, Line: " starts the fatal text.
inline std::string FatalPrefix(const std::string& message, const std::string& module)
{
    return message + "\nFile: " + module + ", Line: ";
}

} // namespace vorn::test

#define EXPECT_FATAL(statement, message, module)                                                  \
    do {                                                                                           \
        bool vornFatalThrown_ = false;                                                             \
        try {                                                                                      \
            statement;                                                                             \
        } catch (const FatalErrorException& e) {                                                  \
            vornFatalThrown_ = true;                                                               \
            EXPECT_EQ(std::string(e.what()).rfind(::vorn::test::FatalPrefix(message, module), 0), 0u) \
                << "fatal text: " << e.what();                                                     \
        }                                                                                          \
        EXPECT_TRUE(vornFatalThrown_) << "no fatal error from " #statement;                        \
    } while (0)
