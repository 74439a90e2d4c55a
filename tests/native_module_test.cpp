// The built Linux module, loaded with dlopen and driven through its sixteen
// exports the way a host would.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "host_module.h"
#include "plugin_api.h"
#include "test_vehicle.h"

namespace {

// Routes power, brake and reverser to panel elements 10, 11 and 12 and sets NotchLag=100. The
// panel test's expectations at times 600 and 601, and its count of exactly three written elements,
// rest on these values.
constexpr const char* OutputsOn = "[DATA]\nPowerPanel=10\nBrakePanel=11\nReverserPanel=12\nNotchLag=100\n";

class NativeModuleTest : public testing::Test {
protected:
    // Each test loads its own copy, so each starts from a freshly loaded module.
    explicit NativeModuleTest(const char* settings = nullptr)
        : vehicle(CurrentTestName(), settings), module(vehicle.Module())
    {
    }

    // An ASSERT that fails in SetUp stops the test before its body runs, so no test calls through
    // an export of a module that did not load or did not resolve.
    void SetUp() override
    {
        ASSERT_TRUE(module.IsLoaded()) << module.Error();
        // A non-empty result is the failure text, so gtest shows what went wrong in place of a
        // bare mismatch.
        ASSERT_EQ(ResolvePluginApi(module, api), "");
    }

    // Runs one Elapse with only Time set and every other state field zero. The panel may be null,
    // in which case there is nowhere to write, and the last argument is always null.
    HandleSet Frame(int32_t time, int32_t* panel) const
    {
        VehicleState state{};
        state.Time = time;
        return api.Elapse(state, panel, nullptr);
    }

    // Members are built in declaration order, and module is initialised from vehicle.Module(), so
    // vehicle must stay declared first.
    TestVehicle vehicle;
    HostModule module;
    PluginApi api;
};

// The version must read the same before Load and after Dispose, so a host can ask for it at any
// point in the module's life.
TEST_F(NativeModuleTest, AnswersTheVersionBeforeAndAfterOtherCalls)
{
    EXPECT_EQ(api.GetPluginVersion(), 0x00020000);
    api.Load();
    api.SetPower(1);
    Frame(10, nullptr);
    api.Dispose();
    EXPECT_EQ(api.GetPluginVersion(), 0x00020000);
}

TEST_F(NativeModuleTest, ElapseHandsBackTheLatestHandles)
{
    api.SetPower(4);
    api.SetBrake(-2);
    api.SetReverser(1);
    const HandleSet handles = Frame(100, nullptr);
    EXPECT_EQ(handles.Brake, -2);
    EXPECT_EQ(handles.Power, 4);
    EXPECT_EQ(handles.Reverser, 1);
    EXPECT_EQ(handles.Auxiliary, 0);
}

// Calls the other entry points between two frames at the same time. Equal handles and an untouched
// panel then show these calls change no state.
TEST_F(NativeModuleTest, InertEntryPointsChangeNothing)
{
    api.SetPower(3);
    api.SetBrake(1);
    // 77 is a sentinel that no write from the module is expected to produce, so any element the
    // module writes shows up as a change.
    std::vector<int32_t> panel(PanelElementCount, 77);
    const HandleSet before = Frame(200, panel.data());

    api.KeyDown(1);
    api.KeyUp(1);
    api.HornBlow(2);
    api.SetSignal(5);
    api.SetBeaconData(BeaconData{{1, 2, 3, 4}});
    api.SetVehicleSpec(VehicleSpec{{5, 1, 5, 0, 6}});
    api.DoorOpen();
    api.DoorClose();
    api.Load();
    api.Dispose();

    const HandleSet after = Frame(200, panel.data());
    EXPECT_EQ(after.Brake, before.Brake);
    EXPECT_EQ(after.Power, before.Power);
    EXPECT_EQ(after.Reverser, before.Reverser);
    EXPECT_EQ(panel, std::vector<int32_t>(PanelElementCount, 77)) << "the default settings write nothing";
}

class ConfiguredModuleTest : public NativeModuleTest {
protected:
    ConfiguredModuleTest() : NativeModuleTest(OutputsOn) {}
};

TEST_F(ConfiguredModuleTest, PanelFollowsTheHandlesAfterTheSettleDelay)
{
    std::vector<int32_t> panel(PanelElementCount, 77);
    // A frame before the handles change, so the later frame at 600 is 100 after it.
    Frame(500, panel.data());
    api.SetPower(3);
    api.SetBrake(2);
    api.SetReverser(1);
    const HandleSet handles = Frame(600, panel.data());
    EXPECT_EQ(handles.Power, 3);
    EXPECT_EQ(handles.Brake, 2);
    EXPECT_EQ(handles.Reverser, 1);
    EXPECT_EQ(panel[10], 0) << "power still settling";
    EXPECT_EQ(panel[11], 0) << "brake still settling";
    EXPECT_EQ(panel[12], 2) << "the reverser follows at once";
    Frame(601, panel.data());
    EXPECT_EQ(panel[10], 3);
    EXPECT_EQ(panel[11], 2);
    // Every element other than 10, 11 and 12 must still hold the sentinel.
    EXPECT_EQ(std::count(panel.begin(), panel.end(), 77), PanelElementCount - 3) << "only three elements written";
}

}  // namespace
