#include "modules/upnp/register_types.h"
#include "modules/upnp/upnp_device_miniupnp.h"
#include "modules/upnp/upnp_miniupnp.h"

#include "core/object/class_db.h"
#include "tests/report_capture.h"
#include "tests/test_os.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string to_std(const String &p_text) {
	return p_text.utf8().get_data();
}

const char *IGD_TYPE = "urn:schemas-upnp-org:device:InternetGatewayDevice:1";
const char *WAN_IP_TYPE = "urn:schemas-upnp-org:service:WANIPConnection:1";

// A gateway description with the two services the library looks for: the common interface
// configuration and one WAN IP connection, whose control URL is /ctl.
const std::string GATEWAY_DESCRIPTION = std::string() +
                                        "<?xml version=\"1.0\"?><root xmlns=\"urn:schemas-upnp-org:device-1-0\"><specVersion><major>1</major><minor>0</minor></specVersion>"
                                        "<device><deviceType>" +
                                        IGD_TYPE +
                                        "</deviceType><friendlyName>Fake gateway</friendlyName><deviceList><device>"
                                        "<deviceType>urn:schemas-upnp-org:device:WANDevice:1</deviceType><serviceList><service>"
                                        "<serviceType>urn:schemas-upnp-org:service:WANCommonInterfaceConfig:1</serviceType><serviceId>urn:upnp-org:serviceId:WANCommonIFC1</serviceId>"
                                        "<controlURL>/cif</controlURL><eventSubURL>/cif-events</eventSubURL><SCPDURL>/cif.xml</SCPDURL></service></serviceList>"
                                        "<deviceList><device><deviceType>urn:schemas-upnp-org:device:WANConnectionDevice:1</deviceType><serviceList><service>"
                                        "<serviceType>" +
                                        WAN_IP_TYPE +
                                        "</serviceType><serviceId>urn:upnp-org:serviceId:WANIPConn1</serviceId>"
                                        "<controlURL>/ctl</controlURL><eventSubURL>/events</eventSubURL><SCPDURL>/wan.xml</SCPDURL></service></serviceList>"
                                        "</device></deviceList></device></deviceList></device></root>";

std::string soap_envelope(const std::string &p_body) {
	return "<?xml version=\"1.0\"?><s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" "
	       "s:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><s:Body>" +
	       p_body + "</s:Body></s:Envelope>";
}

std::string soap_answer(const std::string &p_action, const std::string &p_values) {
	return soap_envelope("<u:" + p_action + "Response xmlns:u=\"" + WAN_IP_TYPE + "\">" + p_values + "</u:" + p_action + "Response>");
}

std::string soap_error(int p_code) {
	return soap_envelope("<s:Fault><faultcode>s:Client</faultcode><faultstring>UPnPError</faultstring><detail>"
	                     "<UPnPError xmlns=\"urn:schemas-upnp-org:control-1-0\"><errorCode>" +
	                     std::to_string(p_code) + "</errorCode><errorDescription>Refused</errorDescription></UPnPError></detail></s:Fault>");
}

// A gateway on 127.0.0.1 only: an SSDP responder on the multicast group, joined on the loopback
// interface, that answers every search with the announcements it is given, and an HTTP server that
// serves descriptions and answers the SOAP actions. It records the actions it was asked for.
class FakeGateway {
public:
	struct Announcement {
		std::string st;
		std::string path;
	};

	std::vector<Announcement> announcements;
	std::map<std::string, std::pair<int, std::string>> documents; // path -> status, body
	int port_mapping_error = 0;
	std::string external_address = "1.2.3.4";

	FakeGateway() {
		http = socket(AF_INET, SOCK_STREAM, 0);
		sockaddr_in address = loopback(0);
		const int yes = 1;
		setsockopt(http, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
		EXPECT_EQ(bind(http, (sockaddr *)&address, sizeof(address)), 0);
		EXPECT_EQ(listen(http, 16), 0);
		socklen_t length = sizeof(address);
		getsockname(http, (sockaddr *)&address, &length);
		http_port = ntohs(address.sin_port);

		ssdp = socket(AF_INET, SOCK_DGRAM, 0);
		setsockopt(ssdp, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
		sockaddr_in any = {};
		any.sin_family = AF_INET;
		any.sin_port = htons(1900);
		any.sin_addr.s_addr = htonl(INADDR_ANY);
		ssdp_ready = bind(ssdp, (sockaddr *)&any, sizeof(any)) == 0;
		ip_mreq group = {};
		group.imr_multiaddr.s_addr = inet_addr("239.255.255.250");
		group.imr_interface.s_addr = inet_addr("127.0.0.1");
		ssdp_ready = ssdp_ready && setsockopt(ssdp, IPPROTO_IP, IP_ADD_MEMBERSHIP, &group, sizeof(group)) == 0;

		documents["/igd.xml"] = { 200, GATEWAY_DESCRIPTION };
		thread = std::thread([this] { serve(); });
	}

	~FakeGateway() {
		stop = true;
		thread.join();
		close(http);
		close(ssdp);
	}

	std::string url(const std::string &p_path) const { return "http://127.0.0.1:" + std::to_string(http_port) + p_path; }

	// The SOAP actions received, with their bodies, in order.
	std::vector<std::pair<std::string, std::string>> actions() {
		std::lock_guard<std::mutex> guard(lock);
		return received_actions;
	}
	int searches() const { return search_count; }

	bool ssdp_ready = false;

private:
	int http = -1;
	int ssdp = -1;
	int http_port = 0;
	std::atomic<bool> stop = false;
	std::atomic<int> search_count = 0;
	std::thread thread;
	std::mutex lock;
	std::vector<std::pair<std::string, std::string>> received_actions;

	static sockaddr_in loopback(int p_port) {
		sockaddr_in address = {};
		address.sin_family = AF_INET;
		address.sin_port = htons(p_port);
		address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
		return address;
	}

	void serve() {
		while (!stop) {
			pollfd fds[2] = { { http, POLLIN, 0 }, { ssdp, POLLIN, 0 } };
			if (poll(fds, 2, 20) <= 0) {
				continue;
			}
			if (fds[1].revents & POLLIN) {
				answer_search();
			}
			if (fds[0].revents & POLLIN) {
				const int connection = accept(http, nullptr, nullptr);
				if (connection >= 0) {
					answer_http(connection);
					close(connection);
				}
			}
		}
	}

	void answer_search() {
		char buffer[2048];
		sockaddr_in from = {};
		socklen_t length = sizeof(from);
		const ssize_t received = recvfrom(ssdp, buffer, sizeof(buffer), 0, (sockaddr *)&from, &length);
		if (received <= 0 || std::string(buffer, received).rfind("M-SEARCH", 0) != 0) {
			return;
		}
		search_count++;
		for (const Announcement &announcement : announcements) {
			const std::string reply = "HTTP/1.1 200 OK\r\nCACHE-CONTROL: max-age=120\r\nST: " + announcement.st +
			                          "\r\nUSN: uuid:fake" + announcement.path + "::" + announcement.st + "\r\nEXT:\r\nSERVER: Fake/1.0 UPnP/1.1 Fake/1.0\r\nLOCATION: " +
			                          url(announcement.path) + "\r\n\r\n";
			sendto(ssdp, reply.data(), reply.size(), 0, (sockaddr *)&from, length);
		}
	}

	static bool read_request(int p_connection, std::string &r_head, std::string &r_body) {
		std::string text;
		char buffer[4096];
		size_t head_end = std::string::npos;
		size_t length = 0;
		for (int i = 0; i < 200; i++) {
			pollfd fd = { p_connection, POLLIN, 0 };
			if (poll(&fd, 1, 20) <= 0) {
				continue;
			}
			const ssize_t received = recv(p_connection, buffer, sizeof(buffer), 0);
			if (received <= 0) {
				break;
			}
			text.append(buffer, received);
			if (head_end == std::string::npos && (head_end = text.find("\r\n\r\n")) != std::string::npos) {
				const size_t at = text.find("Content-Length:");
				length = at != std::string::npos && at < head_end ? std::stoul(text.substr(at + 15)) : 0;
			}
			if (head_end != std::string::npos && text.size() >= head_end + 4 + length) {
				r_head = text.substr(0, head_end);
				r_body = text.substr(head_end + 4);
				return true;
			}
		}
		return false;
	}

	void answer_http(int p_connection) {
		std::string head;
		std::string body;
		if (!read_request(p_connection, head, body)) {
			return;
		}
		int status = 404;
		std::string answer;
		const std::string path = head.substr(head.find(' ') + 1, head.find(' ', head.find(' ') + 1) - head.find(' ') - 1);
		if (head.rfind("GET ", 0) == 0) {
			auto document = documents.find(path);
			if (document != documents.end()) {
				status = document->second.first;
				answer = document->second.second;
			}
		} else if (head.rfind("POST ", 0) == 0 && path == "/ctl") {
			const size_t hash = head.find('#');
			const std::string action = hash == std::string::npos ? "" : head.substr(hash + 1, head.find('"', hash) - hash - 1);
			{
				std::lock_guard<std::mutex> guard(lock);
				received_actions.push_back({ action, body });
			}
			status = 200;
			if (action == "GetStatusInfo") {
				answer = soap_answer(action, "<NewConnectionStatus>Connected</NewConnectionStatus><NewLastConnectionError>ERROR_NONE</NewLastConnectionError><NewUptime>5</NewUptime>");
			} else if (action == "GetExternalIPAddress") {
				answer = soap_answer(action, "<NewExternalIPAddress>" + external_address + "</NewExternalIPAddress>");
			} else if ((action == "AddPortMapping" || action == "DeletePortMapping") && port_mapping_error != 0) {
				status = 500;
				answer = soap_error(port_mapping_error);
			} else {
				answer = soap_answer(action, "");
			}
		}
		const std::string reply = "HTTP/1.1 " + std::to_string(status) + (status == 200 ? " OK" : " Error") +
		                          "\r\nContent-Type: text/xml\r\nConnection: close\r\nContent-Length: " + std::to_string(answer.size()) + "\r\n\r\n" + answer;
		send(p_connection, reply.data(), reply.size(), MSG_NOSIGNAL);
	}
};

class UPNPTest : public testing::Test {
protected:
	TestOS os;
	void SetUp() override { initialize_upnp_module(MODULE_INITIALIZATION_LEVEL_SCENE); }

	static Ref<UPNP> make_upnp() {
		Ref<UPNP> upnp(Object::cast_to<UPNP>(ClassDB::instantiate("UPNP")));
		// The search stays on the loopback interface.
		upnp->set_discover_multicast_if("127.0.0.1");
		return upnp;
	}
	static Ref<UPNPDevice> make_device(UPNPDevice::IGDStatus p_status) {
		Ref<UPNPDevice> device(Object::cast_to<UPNPDevice>(ClassDB::instantiate("UPNPDevice")));
		device->set_igd_status(p_status);
		return device;
	}
};

std::vector<std::string> messages(const ReportCapture &p_capture) {
	std::vector<std::string> texts;
	for (const ReportCapture::Report &report : p_capture.reports) {
		texts.push_back(report.message.empty() ? report.error : report.message);
	}
	return texts;
}

TEST_F(UPNPTest, ClassesAreMadeByNameThroughTheLibraryBackedDefaults) {
	Ref<UPNP> upnp(Object::cast_to<UPNP>(ClassDB::instantiate("UPNP")));
	ASSERT_TRUE(upnp.is_valid());
	EXPECT_EQ(to_std(upnp->get_class()), "UPNPMiniUPNP");
	EXPECT_TRUE(upnp->is_class("UPNP"));
	EXPECT_EQ(upnp->get_device_count(), 0);
	EXPECT_EQ(upnp->get_discover_local_port(), 0);
	EXPECT_FALSE(upnp->is_discover_ipv6());
	EXPECT_TRUE(upnp->get_discover_multicast_if().is_empty());

	Ref<UPNPDevice> device(Object::cast_to<UPNPDevice>(ClassDB::instantiate("UPNPDevice")));
	ASSERT_TRUE(device.is_valid());
	EXPECT_EQ(to_std(device->get_class()), "UPNPDeviceMiniUPNP");
	EXPECT_EQ(device->get_igd_status(), UPNPDevice::IGD_STATUS_UNKNOWN_ERROR);
	EXPECT_FALSE(device->is_valid_gateway());

	const char *methods[] = { "get_device_count", "get_device", "add_device", "set_device", "remove_device", "clear_devices", "get_gateway",
		"discover", "query_external_address", "add_port_mapping", "delete_port_mapping", "set_discover_multicast_if",
		"get_discover_multicast_if", "set_discover_local_port", "get_discover_local_port", "set_discover_ipv6", "is_discover_ipv6" };
	List<MethodInfo> listed;
	ClassDB::get_method_list("UPNP", &listed, true);
	std::vector<std::string> names;
	for (const MethodInfo &method : listed) {
		names.push_back(to_std(method.name));
	}
	EXPECT_EQ(names, std::vector<std::string>(std::begin(methods), std::end(methods)));

	const struct {
		const char *owner;
		const char *enumeration;
		int count;
		const char *last;
		int last_value;
	} enums[] = {
		{ "UPNP", "UPNPResult", 29, "UPNP_RESULT_UNKNOWN_ERROR", 28 },
		{ "UPNPDevice", "IGDStatus", 10, "IGD_STATUS_UNKNOWN_ERROR", 9 },
	};
	for (const auto &e : enums) {
		List<StringName> constants;
		ClassDB::get_enum_constants(e.owner, e.enumeration, &constants, true);
		EXPECT_EQ(constants.size(), e.count) << e.enumeration;
		EXPECT_EQ(ClassDB::get_integer_constant(e.owner, e.last), e.last_value) << e.enumeration;
	}

	// The script forms: defaults fill the trailing arguments, results are plain integers.
	EXPECT_EQ(upnp->call("add_port_mapping", 0), Variant(UPNP::UPNP_RESULT_NO_GATEWAY));
	upnp->set("discover_local_port", 1234);
	EXPECT_EQ(upnp->get_discover_local_port(), 1234);
	device->set("igd_status", UPNPDevice::IGD_STATUS_OK);
	EXPECT_TRUE(device->call("is_valid_gateway"));
}

// The checks of a device's port-mapping calls run in order and stop at the first failure, before
// any traffic; a valid device with empty URLs reaches the library, which cannot send anything.
TEST_F(UPNPTest, DeviceChecksItsArgumentsBeforeTheLibrary) {
	struct Case {
		const char *what;
		UPNPDevice::IGDStatus status;
		int port;
		int port_internal;
		const char *proto;
		int duration;
		int expected;
		const char *report;
	};
	const Case cases[] = {
		{ "a device that is not valid, even for port 0", UPNPDevice::IGD_STATUS_UNKNOWN_ERROR, 0, 0, "UDP", 0, UPNP::UPNP_RESULT_INVALID_GATEWAY, "The Internet Gateway Device must be valid." },
		{ "port 0", UPNPDevice::IGD_STATUS_OK, 0, 0, "UDP", 0, UPNP::UPNP_RESULT_INVALID_PORT, "The port number must be set between 1 and 65535 (inclusive)." },
		{ "port 65536", UPNPDevice::IGD_STATUS_OK, 65536, 0, "UDP", 0, UPNP::UPNP_RESULT_INVALID_PORT, "The port number must be set between 1 and 65535 (inclusive)." },
		{ "internal port -1", UPNPDevice::IGD_STATUS_OK, 80, -1, "UDP", 0, UPNP::UPNP_RESULT_INVALID_PORT, "The port number must be set between 0 and 65535 (inclusive)." },
		{ "protocol in lower case", UPNPDevice::IGD_STATUS_OK, 80, 0, "udp", 0, UPNP::UPNP_RESULT_INVALID_PROTOCOL, "The protocol must be either TCP or UDP." },
		{ "negative lease", UPNPDevice::IGD_STATUS_OK, 80, 0, "TCP", -5, UPNP::UPNP_RESULT_INVALID_DURATION, "The port mapping's lease duration can't be negative." },
		{ "highest ports pass the checks", UPNPDevice::IGD_STATUS_OK, 65535, 65535, "UDP", 0, UPNP::UPNP_RESULT_HTTP_ERROR, "Couldn't add port mapping." },
	};
	for (const Case &c : cases) {
		Ref<UPNPDevice> device = make_device(c.status);
		ReportCapture capture;
		EXPECT_EQ(device->add_port_mapping(c.port, c.port_internal, "", c.proto, c.duration), c.expected) << c.what;
		EXPECT_EQ(messages(capture), std::vector<std::string> { c.report }) << c.what;
	}

	Ref<UPNPDevice> invalid = make_device(UPNPDevice::IGD_STATUS_NO_IGD);
	ReportCapture capture;
	EXPECT_EQ(invalid->query_external_address(), "");
	// Deleting does not ask for a valid device: it reaches the library, which has no URL to use.
	EXPECT_EQ(invalid->delete_port_mapping(7777), UPNP::UPNP_RESULT_HTTP_ERROR);
	EXPECT_EQ(invalid->delete_port_mapping(7777, "tcp"), UPNP::UPNP_RESULT_INVALID_PROTOCOL);
	EXPECT_EQ(invalid->delete_port_mapping(0), UPNP::UPNP_RESULT_INVALID_PORT);
	EXPECT_EQ(messages(capture), (std::vector<std::string> { "The Internet Gateway Device must be valid.", "Couldn't delete port mapping.",
	                                     "The protocol must be either TCP or UDP.", "The port number must be set between 1 and 65535 (inclusive)." }));
	EXPECT_EQ(invalid->get_igd_status(), UPNPDevice::IGD_STATUS_NO_IGD);
}

TEST_F(UPNPTest, DeviceListOperationsReportBadIndicesAndNullDevices) {
	Ref<UPNP> upnp = make_upnp();
	{
		ReportCapture capture;
		EXPECT_TRUE(upnp->get_gateway().is_null());
		EXPECT_EQ(upnp->add_port_mapping(0), UPNP::UPNP_RESULT_NO_GATEWAY);
		EXPECT_EQ(upnp->query_external_address(), "");
		EXPECT_EQ(messages(capture), std::vector<std::string>(3, "Couldn't find any UPNPDevices."));
	}
	Ref<UPNPDevice> first = make_device(UPNPDevice::IGD_STATUS_HTTP_ERROR);
	Ref<UPNPDevice> second = make_device(UPNPDevice::IGD_STATUS_DISCONNECTED);
	upnp->add_device(first);
	upnp->add_device(second);
	{
		// No valid gateway among devices: null, without a report.
		ReportCapture capture;
		EXPECT_TRUE(upnp->get_gateway().is_null());
		EXPECT_EQ(upnp->delete_port_mapping(80), UPNP::UPNP_RESULT_NO_GATEWAY);
		EXPECT_EQ(capture.count(), 0u);
	}
	{
		ReportCapture capture;
		EXPECT_TRUE(upnp->get_device(-1).is_null());
		EXPECT_TRUE(upnp->get_device(2).is_null());
		upnp->set_device(0, Ref<UPNPDevice>());
		upnp->set_device(5, first);
		upnp->add_device(Ref<UPNPDevice>());
		upnp->remove_device(2);
		EXPECT_EQ(capture.count(), 6u);
		EXPECT_EQ(upnp->get_device_count(), 2);
		EXPECT_EQ(upnp->get_device(0), first);
	}
	{
		// Invalid discovery arguments leave the list alone.
		ReportCapture capture;
		EXPECT_EQ(upnp->discover(-1), UPNP::UPNP_RESULT_INVALID_PARAM);
		EXPECT_EQ(upnp->discover(2000, 256), UPNP::UPNP_RESULT_INVALID_PARAM);
		EXPECT_EQ(upnp->discover(2000, -1), UPNP::UPNP_RESULT_INVALID_PARAM);
		EXPECT_EQ(messages(capture), (std::vector<std::string> { "The response's wait time can't be negative.", "The time-to-live must be set between 0 and 255 (inclusive).", "The time-to-live must be set between 0 and 255 (inclusive)." }));
		EXPECT_EQ(upnp->get_device_count(), 2);
	}
	Ref<UPNPDevice> gateway = make_device(UPNPDevice::IGD_STATUS_OK);
	upnp->set_device(1, gateway);
	EXPECT_EQ(upnp->get_gateway(), gateway);
	upnp->remove_device(0);
	EXPECT_EQ(upnp->get_device(0), gateway);
	upnp->clear_devices();
	EXPECT_EQ(upnp->get_device_count(), 0);
}

TEST_F(UPNPTest, LibraryCodesMapToResults) {
	const std::pair<int, int> cases[] = {
		{ 0, UPNP::UPNP_RESULT_SUCCESS },
		{ 402, UPNP::UPNP_RESULT_INVALID_ARGS },
		{ -2, UPNP::UPNP_RESULT_INVALID_ARGS },
		{ 403, UPNP::UPNP_RESULT_NOT_AUTHORIZED },
		{ 606, UPNP::UPNP_RESULT_NOT_AUTHORIZED },
		{ 501, UPNP::UPNP_RESULT_ACTION_FAILED },
		{ 714, UPNP::UPNP_RESULT_NO_SUCH_ENTRY_IN_ARRAY },
		{ 715, UPNP::UPNP_RESULT_SRC_IP_WILDCARD_NOT_PERMITTED },
		{ 716, UPNP::UPNP_RESULT_EXT_PORT_WILDCARD_NOT_PERMITTED },
		{ 718, UPNP::UPNP_RESULT_CONFLICT_WITH_OTHER_MAPPING },
		{ 724, UPNP::UPNP_RESULT_SAME_PORT_VALUES_REQUIRED },
		{ 725, UPNP::UPNP_RESULT_ONLY_PERMANENT_LEASE_SUPPORTED },
		{ 726, UPNP::UPNP_RESULT_REMOTE_HOST_MUST_BE_WILDCARD },
		{ 727, UPNP::UPNP_RESULT_EXT_PORT_MUST_BE_WILDCARD },
		{ 728, UPNP::UPNP_RESULT_NO_PORT_MAPS_AVAILABLE },
		{ 729, UPNP::UPNP_RESULT_CONFLICT_WITH_OTHER_MECHANISM },
		{ 732, UPNP::UPNP_RESULT_INT_PORT_WILDCARD_NOT_PERMITTED },
		{ 733, UPNP::UPNP_RESULT_INCONSISTENT_PARAMETERS },
		{ -3, UPNP::UPNP_RESULT_HTTP_ERROR },
		{ -4, UPNP::UPNP_RESULT_INVALID_RESPONSE },
		{ -5, UPNP::UPNP_RESULT_MEM_ALLOC_ERROR },
		{ -1, UPNP::UPNP_RESULT_UNKNOWN_ERROR },
		{ 730, UPNP::UPNP_RESULT_UNKNOWN_ERROR },
		{ 1, UPNP::UPNP_RESULT_UNKNOWN_ERROR },
	};
	for (const auto &[code, result] : cases) {
		EXPECT_EQ(UPNPMiniUPNP::upnp_result(code), result) << code;
	}
}

// Discovery over SSDP on the loopback interface against the fake gateway: every announced device
// that passes the filter enters the list with the status its description gave it.
TEST_F(UPNPTest, DiscoveryFindsTheFakeGatewayAndFiltersDevices) {
	FakeGateway fake;
	ASSERT_TRUE(fake.ssdp_ready) << "the SSDP port 1900 on the loopback interface is needed";
	fake.announcements = {
		{ IGD_TYPE, "/igd.xml" },
		{ IGD_TYPE, "/missing.xml" },
		{ IGD_TYPE, "/empty.xml" },
		{ "urn:schemas-upnp-org:device:MediaServer:1", "/media.xml" },
	};
	fake.documents["/empty.xml"] = { 200, "" };
	fake.documents["/media.xml"] = { 200, "<?xml version=\"1.0\"?><root><device><deviceType>urn:schemas-upnp-org:device:MediaServer:1</deviceType></device></root>" };

	Ref<UPNP> upnp = make_upnp();
	ASSERT_EQ(upnp->discover(300, 1), UPNP::UPNP_RESULT_SUCCESS);
	ASSERT_EQ(upnp->get_device_count(), 3);
	// The library lists the latest answer first.
	const struct {
		const char *path;
		UPNPDevice::IGDStatus status;
	} expected[] = {
		{ "/empty.xml", UPNPDevice::IGD_STATUS_HTTP_EMPTY },
		{ "/missing.xml", UPNPDevice::IGD_STATUS_HTTP_ERROR },
		{ "/igd.xml", UPNPDevice::IGD_STATUS_OK },
	};
	for (int i = 0; i < 3; i++) {
		Ref<UPNPDevice> device = upnp->get_device(i);
		EXPECT_EQ(to_std(device->get_description_url()), fake.url(expected[i].path)) << i;
		EXPECT_EQ(to_std(device->get_service_type()), IGD_TYPE) << i;
		EXPECT_EQ(device->get_igd_status(), expected[i].status) << i;
	}
	Ref<UPNPDevice> gateway = upnp->get_gateway();
	ASSERT_EQ(gateway, upnp->get_device(2));
	EXPECT_EQ(to_std(gateway->get_igd_control_url()), fake.url("/ctl"));
	EXPECT_EQ(to_std(gateway->get_igd_service_type()), WAN_IP_TYPE);
	EXPECT_EQ(to_std(gateway->get_igd_our_addr()), "127.0.0.1");

	// A filter without any of the common words searches all device types and keeps the matches.
	ASSERT_EQ(upnp->discover(300, 1, "MediaServer"), UPNP::UPNP_RESULT_SUCCESS);
	ASSERT_EQ(upnp->get_device_count(), 1);
	EXPECT_EQ(to_std(upnp->get_device(0)->get_description_url()), fake.url("/media.xml"));
	// An empty filter keeps every device.
	ASSERT_EQ(upnp->discover(300, 1, ""), UPNP::UPNP_RESULT_SUCCESS);
	EXPECT_EQ(upnp->get_device_count(), 4);
	// Devices found, none passing the filter: success with an empty list.
	ASSERT_EQ(upnp->discover(300, 1, "urn:schemas-upnp-org:device:InternetGatewayDevice:2"), UPNP::UPNP_RESULT_SUCCESS);
	EXPECT_EQ(upnp->get_device_count(), 0);

	// Validation outcomes other than a connected gateway with a public address.
	fake.external_address = "192.168.1.1";
	ASSERT_EQ(upnp->discover(300, 1), UPNP::UPNP_RESULT_SUCCESS);
	ASSERT_EQ(upnp->get_device_count(), 3);
	EXPECT_EQ(upnp->get_device(2)->get_igd_status(), UPNPDevice::IGD_STATUS_DISCONNECTED);
	EXPECT_TRUE(upnp->get_gateway().is_null());
	fake.announcements = { { "urn:schemas-upnp-org:device:MediaServer:1", "/media.xml" } };
	ASSERT_EQ(upnp->discover(300, 1, "MediaServer"), UPNP::UPNP_RESULT_SUCCESS);
	ASSERT_EQ(upnp->get_device_count(), 1);
	EXPECT_EQ(upnp->get_device(0)->get_igd_status(), UPNPDevice::IGD_STATUS_UNKNOWN_DEVICE);

	// Nothing answers: no devices, and the list stays empty.
	fake.announcements.clear();
	upnp->add_device(gateway);
	const int searches = fake.searches();
	EXPECT_EQ(upnp->discover(100, 1), UPNP::UPNP_RESULT_NO_DEVICES);
	EXPECT_EQ(upnp->get_device_count(), 0);
	EXPECT_GT(fake.searches(), searches);
}

// The gateway's SOAP actions carry the values the calls were given, and the gateway's error codes
// come back mapped.
TEST_F(UPNPTest, PortMappingsAndTheExternalAddressGoThroughTheGateway) {
	FakeGateway fake;
	Ref<UPNPDevice> gateway = make_device(UPNPDevice::IGD_STATUS_OK);
	gateway->set_igd_control_url(String::utf8(fake.url("/ctl").c_str()));
	gateway->set_igd_service_type(WAN_IP_TYPE);
	gateway->set_igd_our_addr("127.0.0.1");
	Ref<UPNP> upnp = make_upnp();
	upnp->add_device(make_device(UPNPDevice::IGD_STATUS_NO_IGD));
	upnp->add_device(gateway);

	EXPECT_EQ(upnp->query_external_address(), "1.2.3.4");
	EXPECT_EQ(upnp->add_port_mapping(7777), UPNP::UPNP_RESULT_SUCCESS);
	EXPECT_EQ(upnp->add_port_mapping(7000, 7001, "game", "TCP", 3600), UPNP::UPNP_RESULT_SUCCESS);
	EXPECT_EQ(upnp->delete_port_mapping(7000, "TCP"), UPNP::UPNP_RESULT_SUCCESS);
	// A device whose status is not OK still sends the deletion.
	gateway->set_igd_status(UPNPDevice::IGD_STATUS_DISCONNECTED);
	EXPECT_EQ(gateway->delete_port_mapping(7777), UPNP::UPNP_RESULT_SUCCESS);
	gateway->set_igd_status(UPNPDevice::IGD_STATUS_OK);

	const auto actions = fake.actions();
	ASSERT_EQ(actions.size(), 5u);
	EXPECT_EQ(actions[0].first, "GetExternalIPAddress");
	const struct {
		size_t index;
		const char *action;
		std::vector<std::string> values;
	} sent[] = {
		{ 1, "AddPortMapping", { "<NewExternalPort>7777</NewExternalPort>", "<NewProtocol>UDP</NewProtocol>", "<NewInternalPort>7777</NewInternalPort>", "<NewInternalClient>127.0.0.1</NewInternalClient>", "<NewLeaseDuration>0</NewLeaseDuration>" } },
		{ 2, "AddPortMapping", { "<NewExternalPort>7000</NewExternalPort>", "<NewProtocol>TCP</NewProtocol>", "<NewInternalPort>7001</NewInternalPort>", "<NewPortMappingDescription>game</NewPortMappingDescription>", "<NewLeaseDuration>3600</NewLeaseDuration>" } },
		{ 3, "DeletePortMapping", { "<NewExternalPort>7000</NewExternalPort>", "<NewProtocol>TCP</NewProtocol>" } },
		{ 4, "DeletePortMapping", { "<NewExternalPort>7777</NewExternalPort>", "<NewProtocol>UDP</NewProtocol>" } },
	};
	for (const auto &s : sent) {
		EXPECT_EQ(actions[s.index].first, s.action) << s.index;
		for (const std::string &value : s.values) {
			EXPECT_NE(actions[s.index].second.find(value), std::string::npos) << s.index << " lacks " << value;
		}
	}
	// No description given: the library's own goes instead of an empty one.
	EXPECT_EQ(actions[1].second.find("<NewPortMappingDescription></NewPortMappingDescription>"), std::string::npos);

	fake.port_mapping_error = 718;
	{
		ReportCapture capture;
		EXPECT_EQ(upnp->add_port_mapping(7777), UPNP::UPNP_RESULT_CONFLICT_WITH_OTHER_MAPPING);
		fake.port_mapping_error = 714;
		EXPECT_EQ(upnp->delete_port_mapping(7777), UPNP::UPNP_RESULT_NO_SUCH_ENTRY_IN_ARRAY);
		EXPECT_EQ(messages(capture), (std::vector<std::string> { "Couldn't add port mapping.", "Couldn't delete port mapping." }));
	}
	EXPECT_EQ(gateway->get_igd_status(), UPNPDevice::IGD_STATUS_OK);

	// A gateway that does not answer at all.
	gateway->set_igd_control_url("http://127.0.0.1:1/ctl");
	ReportCapture capture;
	EXPECT_EQ(gateway->query_external_address(), "");
	EXPECT_EQ(messages(capture), std::vector<std::string> { "Couldn't get external IP address." });
}

} // namespace
