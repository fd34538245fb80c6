#pragma once

// `MainLoop`: the object the platform drives once per frame. Start-up calls `initialize` once, then per
// frame `iteration_prepare`, `physics_process` and `iteration_end` for each physics step and `process`
// once, and `finalize` at shut-down. Each call reaches a script-overridable method, so a script or a
// native extension class can be the main loop; a true result of either process call asks the loop to
// quit. The engine's services tell it about changes that concern the whole game through notifications.

#include "core/object/object.h"
#include "core/object/ovvirtual.h"

class MainLoop : public Object {
	OVCLASS(MainLoop, Object);

	OVVirtual initialize_override { "_initialize" };
	OVVirtual physics_process_override { "_physics_process" };
	OVVirtual process_override { "_process" };
	OVVirtual finalize_override { "_finalize" };

	static MethodInfo _describe_initialize();
	static MethodInfo _describe_physics_process();
	static MethodInfo _describe_process();
	static MethodInfo _describe_finalize();

protected:
	static void _bind_methods();

public:
	enum {
		NOTIFICATION_OS_MEMORY_WARNING = 2009,
		// The effective translations changed: the locale, the loaded translations or pseudolocalization.
		NOTIFICATION_TRANSLATION_CHANGED = 2010,
		NOTIFICATION_WM_ABOUT = 2011,
		NOTIFICATION_CRASH = 2012,
		NOTIFICATION_OS_IME_UPDATE = 2013,
		NOTIFICATION_APPLICATION_RESUMED = 2014,
		NOTIFICATION_APPLICATION_PAUSED = 2015,
		NOTIFICATION_APPLICATION_FOCUS_IN = 2016,
		NOTIFICATION_APPLICATION_FOCUS_OUT = 2017,
		NOTIFICATION_TEXT_SERVER_CHANGED = 2018,
	};

	virtual void initialize();
	virtual void iteration_prepare() {}
	// True asks the main loop to quit.
	virtual bool physics_process(double p_time);
	virtual void iteration_end() {}
	virtual bool process(double p_time);
	// Runs the script's "_finalize", then detaches the script.
	virtual void finalize();

	MainLoop() {}
};
