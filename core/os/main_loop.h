#pragma once

// MainLoop: the object that the platform drives once per frame. The engine's services tell it about
// changes that concern the whole game through notifications.

#include "core/object/object.h"

class MainLoop : public Object {
	OVCLASS(MainLoop, Object);

public:
	enum {
		// The effective translations changed: the locale, the loaded translations or pseudolocalization.
		NOTIFICATION_TRANSLATION_CHANGED = 2010,
	};

	MainLoop() {}
};
