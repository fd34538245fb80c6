#include "servers/xr_server.h"

#include "tests/report_capture.h"
#include "tests/test_os.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test_xr_server {

std::vector<std::string> processed;

class NamedInterface : public XRInterface {
public:
	StringName name;
	bool initialized = true;
	Ref<XRInterface> add_while_processing; // Registered from inside this interface's process.
	StringName get_name() const override { return name; }
	bool is_initialized() const override { return initialized; }
	void process() override {
		processed.push_back(String(name).utf8().get_data());
		if (add_while_processing.is_valid()) {
			XRServer::get_singleton()->add_interface(add_while_processing);
			add_while_processing.unref();
		}
	}
};

Ref<NamedInterface> make_interface(const char *p_name, bool p_initialized) {
	Ref<NamedInterface> interface;
	interface.instantiate();
	interface->name = p_name;
	interface->initialized = p_initialized;
	return interface;
}

TEST(XRServer, EachFrameProcessesTheInitialisedInterfacesInOrder) {
	TestOS os;
	XRServer server;
	ASSERT_EQ(XRServer::get_singleton(), &server);
	Ref<NamedInterface> first = make_interface("first", true);
	Ref<NamedInterface> idle = make_interface("idle", false);
	Ref<NamedInterface> late = make_interface("late", true);
	first->add_while_processing = late;
	server.add_interface(first);
	server.add_interface(idle);

	processed.clear();
	server._process();
	// An interface added during the walk is visited in the same walk.
	EXPECT_EQ(processed, (std::vector<std::string>{ "first", "late" }));

	ReportCapture reports;
	server.add_interface(first);
	server.remove_interface(make_interface("stranger", true));
	ASSERT_EQ(reports.count(), 2u);
	EXPECT_EQ(reports.reports[0].error, "Interface was already added");
	EXPECT_EQ(reports.reports[1].message, "Interface not found.");
	EXPECT_EQ(server.get_interface_count(), 3);

	// The primary interface need not be registered; an empty reference clears it.
	server.set_primary_interface(idle);
	server.remove_interface(idle);
	EXPECT_EQ(server.get_primary_interface(), Ref<XRInterface>(idle));
	server.set_primary_interface(Ref<XRInterface>());
	EXPECT_TRUE(server.get_primary_interface().is_null());
}

} // namespace test_xr_server
