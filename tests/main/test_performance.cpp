#include "main/performance.h"

#include "core/config/engine.h"
#include "servers/navigation/navigation_server_3d_dummy.h"
#include "servers/physics_2d/physics_server_2d_dummy.h"
#include "servers/physics_3d/physics_server_3d_dummy.h"
#include "servers/rendering_server.h"

#include "tests/report_capture.h"
#include "tests/test_os.h"

#include <gtest/gtest.h>

namespace test_performance {

class Counter : public Object {
	OVCLASS(Counter, Object);

protected:
	static void _bind_methods() { ClassDB::bind_method(D_METHOD("add", "a", "b"), &Counter::add); }

public:
	int add(int a, int b) { return a + b; }
};

TEST(Performance, BuiltInMonitorsReadTheirSources) {
	TestOS os;
	Engine engine;
	Performance performance;
	performance.set_process_time(0.25);
	performance.set_physics_process_time(0.5);
	performance.set_navigation_process_time(0.75);
	EXPECT_DOUBLE_EQ(performance.get_monitor(Performance::TIME_FPS), engine.get_frames_per_second());
	EXPECT_DOUBLE_EQ(performance.get_monitor(Performance::TIME_PROCESS), 0.25);
	EXPECT_DOUBLE_EQ(performance.get_monitor(Performance::TIME_PHYSICS_PROCESS), 0.5);
	EXPECT_DOUBLE_EQ(performance.get_monitor(Performance::TIME_NAVIGATION_PROCESS), 0.75);
	EXPECT_GE(performance.get_monitor(Performance::OBJECT_COUNT), 1.0);
	EXPECT_DOUBLE_EQ(performance.get_monitor(Performance::MONITOR_MAX), 0.0);
	EXPECT_DOUBLE_EQ(performance.get_monitor((Performance::Monitor)-1), 0.0);

	// The rendering monitors read the matching rendering infos: video memory is info 5, texture and
	// buffer memory infos 3 and 4.
	class CountingServer : public RenderingServer {
	public:
		uint64_t get_rendering_info(RenderingInfo p_info) const override { return 100 + (uint64_t)p_info; }
	};
	CountingServer rs;
	const std::pair<Performance::Monitor, double> renders[] = {
		{ Performance::RENDER_TOTAL_OBJECTS_IN_FRAME, 100 },
		{ Performance::RENDER_TOTAL_DRAW_CALLS_IN_FRAME, 102 },
		{ Performance::RENDER_VIDEO_MEM_USED, 105 },
		{ Performance::RENDER_TEXTURE_MEM_USED, 103 },
		{ Performance::RENDER_BUFFER_MEM_USED, 104 },
		{ Performance::PIPELINE_COMPILATIONS_CANVAS, 106 },
		{ Performance::PIPELINE_COMPILATIONS_SPECIALIZATION, 110 },
	};
	for (const auto &r : renders) {
		EXPECT_DOUBLE_EQ(performance.get_monitor(r.first), r.second) << r.first;
	}

	// The physics monitors read the process infos of their server, in order.
	class CountingPhysics2D : public PhysicsServer2DDummy {
	public:
		int get_process_info(ProcessInfo p_info) override { return 20 + (int)p_info; }
	};
	class CountingPhysics3D : public PhysicsServer3DDummy {
	public:
		int get_process_info(ProcessInfo p_info) override { return 30 + (int)p_info; }
	};
	EXPECT_DOUBLE_EQ(performance.get_monitor(Performance::PHYSICS_3D_ISLAND_COUNT), 0.0);
	CountingPhysics2D physics_2d;
	CountingPhysics3D physics_3d;
	const std::pair<Performance::Monitor, double> physics[] = {
		{ Performance::PHYSICS_2D_ACTIVE_OBJECTS, 20 },
		{ Performance::PHYSICS_2D_COLLISION_PAIRS, 21 },
		{ Performance::PHYSICS_2D_ISLAND_COUNT, 22 },
		{ Performance::PHYSICS_3D_ACTIVE_OBJECTS, 30 },
		{ Performance::PHYSICS_3D_COLLISION_PAIRS, 31 },
		{ Performance::PHYSICS_3D_ISLAND_COUNT, 32 },
	};
	for (const auto &p : physics) {
		EXPECT_DOUBLE_EQ(performance.get_monitor(p.first), p.second) << p.first;
	}

	// The ten navigation monitors read the 3D navigation server's infos 0 to 9.
	class CountingNavigation : public NavigationServer3DDummy {
	public:
		int get_process_info(ProcessInfo p_info) const override { return 40 + (int)p_info; }
	};
	CountingNavigation navigation;
	for (int monitor = Performance::NAVIGATION_ACTIVE_MAPS; monitor <= Performance::NAVIGATION_OBSTACLE_COUNT; monitor++) {
		EXPECT_DOUBLE_EQ(performance.get_monitor((Performance::Monitor)monitor), 40 + monitor - Performance::NAVIGATION_ACTIVE_MAPS) << monitor;
	}
}

TEST(Performance, CustomMonitorsAreCalledWithTheirArguments) {
	TestOS os;
	Performance performance;
	ClassDB::register_class<Counter>();
	Counter *counter = memnew(Counter);
	ReportCapture reports;

	Array args;
	args.push_back(2);
	args.push_back(3);
	performance.add_custom_monitor("sum", Callable(counter, "add"), args);
	performance.add_custom_monitor("broken", Callable(counter, "no_such_method"));
	EXPECT_EQ(performance.get_custom_monitor("sum"), Variant(5));
	TypedArray<StringName> names = performance.get_custom_monitor_names();
	ASSERT_EQ(names.size(), 2);
	EXPECT_EQ(StringName(names[0]), StringName("sum"));
	EXPECT_EQ(reports.count(), 0u);

	performance.add_custom_monitor("sum", Callable(counter, "add"), args);
	EXPECT_EQ(reports.reports.back().message, "Custom monitor with id 'sum' already exists.");
	EXPECT_EQ(performance.get_custom_monitor("broken"), Variant());
	EXPECT_EQ(reports.reports.back().message.rfind("Error calling from custom monitor 'broken' to callable: ", 0), 0u);
	performance.remove_custom_monitor("sum");
	EXPECT_FALSE(performance.has_custom_monitor("sum"));
	performance.remove_custom_monitor("sum");
	EXPECT_EQ(reports.reports.back().message, "Custom monitor with id 'sum' doesn't exists.");
	EXPECT_EQ(performance.get_custom_monitor("sum"), Variant());
	memdelete(counter);
}

} // namespace test_performance
