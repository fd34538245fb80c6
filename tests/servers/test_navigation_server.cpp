#include "servers/navigation/navigation_server_2d_dummy.h"
#include "servers/navigation/navigation_server_3d_dummy.h"

#include "tests/report_capture.h"
#include "tests/test_os.h"

#include <gtest/gtest.h>

namespace test_navigation_server {

// A module's server: it counts its life-cycle calls.
class ModuleNavigation3D : public NavigationServer3DDummy {
public:
	static inline int inits = 0;
	static inline int finishes = 0;
	void init() override { inits++; }
	void finish() override { finishes++; }
};

NavigationServer3D *create_module_server() {
	return memnew(ModuleNavigation3D);
}

NavigationServer3D *create_nothing() {
	return nullptr;
}

TEST(NavigationServerManager, TheModuleServerOrTheInertOneIsInstalledOnce) {
	TestOS os;
	ReportCapture reports;
	// The 2D server works over the 3D one's maps and is refused before it exists.
	NavigationServer2DManager::initialize_server();
	EXPECT_EQ(NavigationServer2D::get_singleton(), nullptr);
	ASSERT_EQ(reports.count(), 1u);
	EXPECT_EQ(reports.reports[0].error, "Parameter \"NavigationServer3D::get_singleton()\" is null.");

	// No creator, a creator that makes nothing (both fall back to the inert server), a module's creator.
	NavigationServer3D *(*const creators[])() = { nullptr, &create_nothing, &create_module_server };
	for (NavigationServer3D *(*creator)() : creators) {
		reports.clear();
		ModuleNavigation3D::inits = 0;
		ModuleNavigation3D::finishes = 0;
		NavigationServer3DManager::set_default_server(creator);
		NavigationServer3DManager::initialize_server();
		NavigationServer2DManager::initialize_server();
		NavigationServer3D *server = NavigationServer3D::get_singleton();
		ASSERT_NE(server, nullptr);
		ASSERT_NE(NavigationServer2D::get_singleton(), nullptr);
		EXPECT_EQ(NavigationServer2D::get_singleton()->get_class(), "NavigationServer2DDummy");
		// A normal run falls back silently; a second set-up is refused and keeps the first server.
		EXPECT_EQ(reports.count(), 0u);
		NavigationServer3DManager::initialize_server();
		EXPECT_EQ(NavigationServer3D::get_singleton(), server);
		EXPECT_EQ(reports.count(), 1u);

		NavigationServer2DManager::finalize_server();
		NavigationServer3DManager::finalize_server();
		EXPECT_EQ(NavigationServer3D::get_singleton(), nullptr);
		EXPECT_EQ(NavigationServer2D::get_singleton(), nullptr);
		// Only the module's server counts its calls: it was installed, initialised once and finished.
		const bool module = creator == &create_module_server;
		EXPECT_EQ(ModuleNavigation3D::inits, module ? 1 : 0);
		EXPECT_EQ(ModuleNavigation3D::finishes, module ? 1 : 0);
		NavigationServer3DManager::finalize_server();
		EXPECT_EQ(reports.reports.back().error, "Parameter \"navigation_server_3d\" is null.");
	}
	NavigationServer3DManager::set_default_server(nullptr);
}

TEST(NavigationServerDummy, AnswersAreNeutral) {
	TestOS os;
	NavigationServer3DDummy server;
	const RID map = server.map_create();
	EXPECT_FALSE(map.is_valid());
	server.map_set_active(map, true);
	EXPECT_FALSE(server.map_is_active(map));
	// Zero, not the settings' up direction; the cell scale is 1.
	EXPECT_EQ(server.map_get_up(map), Vector3());
	EXPECT_EQ(server.map_get_merge_rasterizer_cell_scale(map), 1.0f);
	EXPECT_EQ(server.region_get_transform(server.region_create()), Transform3D());
	EXPECT_EQ(server.get_maps().size(), 0);
	EXPECT_EQ(server.get_process_info(NavigationServer3D::INFO_ACTIVE_MAPS), 0);
}

} // namespace test_navigation_server
