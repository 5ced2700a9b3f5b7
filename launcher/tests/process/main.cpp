#include <gtest/gtest.h>
#include <wx/init.h>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    wxInitializer init;  // a console application object, for the timers that see children end
    if (!init.IsOk())
        return 2;
    return RUN_ALL_TESTS();
}
