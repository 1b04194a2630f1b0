#include "app/orviaapplication.h"

#include <gtest/gtest.h>

// The program's own application class, for tests of what it adds.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    orvia::OrviaApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
