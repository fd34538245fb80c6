// Answers a gateway device's SOAP actions with arbitrary bytes from a server on 127.0.0.1: the HTTP
// status line, headers, chunked or sized bodies and the XML the library reads the values and UPnP
// error codes from. The first byte chooses the action. Whatever comes back, the address handed out
// fits the library's 16-byte buffer, every result is one of the UPnP results, and the device keeps
// its fields.

#include "core/string/string_name.h"
#include "core/variant/variant.h"
#include "fuzz/fuzz_support.h"
#include "modules/upnp/register_types.h"
#include "modules/upnp/upnp_device_miniupnp.h"
#include "modules/upnp/upnp_miniupnp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace {

// Serves the current answer to every connection, then closes it.
struct FuzzGateway {
	int listener = -1;
	int port = 0;
	std::mutex lock;
	std::string answer;

	FuzzGateway() {
		listener = socket(AF_INET, SOCK_STREAM, 0);
		sockaddr_in address = {};
		address.sin_family = AF_INET;
		address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
		bind(listener, (sockaddr *)&address, sizeof(address));
		listen(listener, 8);
		socklen_t length = sizeof(address);
		getsockname(listener, (sockaddr *)&address, &length);
		port = ntohs(address.sin_port);
		std::thread([this] { serve(); }).detach();
	}

	void serve() {
		for (;;) {
			const int connection = accept(listener, nullptr, nullptr);
			if (connection < 0) {
				continue;
			}
			// The request is read up to its end, so that closing does not reset the connection.
			std::string request;
			char buffer[4096];
			size_t needed = std::string::npos;
			while (request.size() < needed) {
				pollfd fd = { connection, POLLIN, 0 };
				if (poll(&fd, 1, 1000) <= 0) {
					break;
				}
				const ssize_t received = recv(connection, buffer, sizeof(buffer), 0);
				if (received <= 0) {
					break;
				}
				request.append(buffer, received);
				const size_t end = request.find("\r\n\r\n");
				const size_t at = request.find("Content-Length:");
				if (needed == std::string::npos && end != std::string::npos) {
					needed = end + 4 + (at != std::string::npos && at < end ? strtoul(request.c_str() + at + 15, nullptr, 10) : 0);
				}
			}
			std::string reply;
			{
				std::lock_guard<std::mutex> guard(lock);
				reply = answer;
			}
			send(connection, reply.data(), reply.size(), MSG_NOSIGNAL);
			close(connection);
		}
	}
};

FuzzGateway *gateway = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
	static FuzzQuietOS os;
	StringName::setup();
	Variant::register_types();
	initialize_upnp_module(MODULE_INITIALIZATION_LEVEL_SCENE);
	gateway = new FuzzGateway;
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	if (p_size < 1) {
		return 0;
	}
	{
		std::lock_guard<std::mutex> guard(gateway->lock);
		gateway->answer.assign((const char *)p_data + 1, p_size - 1);
	}
	Ref<UPNPDevice> device(UPNPDevice::create());
	const String control_url = "http://127.0.0.1:" + itos(gateway->port) + "/ctl";
	device->set_igd_control_url(control_url);
	device->set_igd_service_type("urn:schemas-upnp-org:service:WANIPConnection:1");
	device->set_igd_our_addr("127.0.0.1");
	device->set_igd_status(UPNPDevice::IGD_STATUS_OK);

	int result = UPNP::UPNP_RESULT_SUCCESS;
	switch (p_data[0] % 3) {
		case 0: {
			const String address = device->query_external_address();
			if (address.length() > 15) {
				abort();
			}
		} break;
		case 1:
			result = device->add_port_mapping(1 + p_data[0], 0, p_data[0] & 8 ? "game" : "", p_data[0] & 16 ? "TCP" : "UDP", p_data[0] & 32 ? 60 : 0);
			break;
		default:
			result = device->delete_port_mapping(1 + p_data[0], p_data[0] & 16 ? "TCP" : "UDP");
			break;
	}
	if (result < UPNP::UPNP_RESULT_SUCCESS || result > UPNP::UPNP_RESULT_UNKNOWN_ERROR) {
		abort();
	}
	if (device->get_igd_status() != UPNPDevice::IGD_STATUS_OK || device->get_igd_control_url() != control_url ||
	        device->get_igd_our_addr() != "127.0.0.1") {
		abort();
	}
	return 0;
}
