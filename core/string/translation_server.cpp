#include "core/string/translation_server.h"

TranslationServer::TranslationServer() {
	singleton = this;
	init_locale_info();
}

TranslationServer::~TranslationServer() {
	// Only the newest server is the singleton; an older one going away must not clear it.
	if (singleton == this) {
		singleton = nullptr;
	}
}
