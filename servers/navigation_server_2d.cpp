#include "servers/navigation_server_2d.h"

#include "core/string/print_string.h"
#include "servers/navigation/navigation_server_2d_dummy.h"
#include "servers/navigation_server_3d.h"

NavigationServer2D::NavigationServer2D() {
	singleton = this;
}

NavigationServer2D::~NavigationServer2D() {
	singleton = nullptr;
}

void NavigationServer2DManager::initialize_server() {
	// The 2D server works over the 3D server's maps.
	ERR_FAIL_NULL(NavigationServer3D::get_singleton());
	ERR_FAIL_COND(navigation_server_2d != nullptr);
	if (create_callback) {
		navigation_server_2d = create_callback();
	}
	if (!navigation_server_2d) {
		if (is_print_verbose_enabled()) {
			WARN_PRINT("Failed to initialize NavigationServer2D. Fall back to dummy server.");
		}
		navigation_server_2d = memnew(NavigationServer2DDummy);
	}
	navigation_server_2d->init();
}

void NavigationServer2DManager::finalize_server() {
	ERR_FAIL_NULL(navigation_server_2d);
	navigation_server_2d->finish();
	memdelete(navigation_server_2d);
	navigation_server_2d = nullptr;
}
