// A settings reload on one thread while another runs frames, as a thread
// notification does while the host is inside Elapse. Under ThreadSanitizer
// any unsynchronised access to the five values fails this test.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "indicator_settings.h"
#include "notch_indicator.h"
#include "test_support.h"

TEST(SettingsReload, RacesWithNoFrame)
{
    const TestFolder folder(CurrentTestName());
    const std::string path = (folder.Path() / "race.ini").string();
    std::ofstream(path, std::ios::binary) << "[DATA]\nPowerPanel=10\nBrakePanel=11\nReverserPanel=12\nNotchLag=0\n";

    IndicatorSettings settings;
    IndicatorState indicator;
    std::atomic<bool> done{false};
    std::thread reloader([&] {
        for (int i = 0; i < 200; ++i)
            settings.LoadFrom(path);
        done = true;
    });
    int32_t panel[PanelElementCount] = {};
    VehicleState state{};
    while (!done) {
        ++state.Time;
        indicator.SetPower(state.Time & 3, settings);
        indicator.Elapse(state, panel, nullptr, settings);
    }
    reloader.join();
    indicator.Elapse(state, panel, nullptr, settings);
    EXPECT_EQ(panel[12], 1);
}
