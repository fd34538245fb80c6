#include "servers/text_server.h"

#include "core/string/print_string.h"

void TextServerManager::add_interface(const Ref<TextServer> &p_interface) {
	ERR_FAIL_COND(p_interface.is_null());
	for (const Ref<TextServer> &existing : interfaces) {
		ERR_FAIL_COND_MSG(existing == p_interface, "TextServer: Interface was already added.");
	}
	interfaces.push_back(p_interface);
	print_verbose("TextServer: Added interface \"" + p_interface->get_name() + "\"");
}

Ref<TextServer> TextServerManager::get_interface(int p_index) const {
	ERR_FAIL_INDEX_V(p_index, interfaces.size(), Ref<TextServer>());
	return interfaces[p_index];
}

void TextServerManager::set_primary_interface(const Ref<TextServer> &p_primary_interface) {
	if (p_primary_interface.is_null()) {
		print_verbose("TextServer: Clearing primary interface");
		primary_interface.unref();
		return;
	}
	primary_interface = p_primary_interface;
	print_verbose("TextServer: Primary interface set to: \"" + primary_interface->get_name() + "\".");
}

TextServerManager::TextServerManager() {
	singleton = this;
}

TextServerManager::~TextServerManager() {
	primary_interface.unref();
	interfaces.clear();
	if (singleton == this) {
		singleton = nullptr;
	}
}
