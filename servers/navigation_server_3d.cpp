#include "servers/navigation_server_3d.h"

#include "core/string/print_string.h"
#include "servers/navigation/navigation_server_3d_dummy.h"

NavigationServer3D::NavigationServer3D() {
	singleton = this;
}

NavigationServer3D::~NavigationServer3D() {
	singleton = nullptr;
}

void NavigationServer3DManager::initialize_server() {
	ERR_FAIL_COND(navigation_server_3d != nullptr);
	if (create_callback) {
		navigation_server_3d = create_callback();
	}
	if (!navigation_server_3d) {
		// Without a navigation module a normal run falls back silently.
		if (is_print_verbose_enabled()) {
			WARN_PRINT("Failed to initialize NavigationServer3D. Fall back to dummy server.");
		}
		navigation_server_3d = memnew(NavigationServer3DDummy);
	}
	navigation_server_3d->init();
}

void NavigationServer3DManager::finalize_server() {
	ERR_FAIL_NULL(navigation_server_3d);
	navigation_server_3d->finish();
	memdelete(navigation_server_3d);
	navigation_server_3d = nullptr;
}
