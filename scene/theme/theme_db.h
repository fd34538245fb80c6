#pragma once

// ThemeDB: the one theme database. Start-up makes it before the scene classes register and asks it
// to initialise the theme once the servers exist: it declares the theme settings and loads the
// project's own theme and font when the settings name them. Main thread only.

#include "core/io/resource.h"
#include "core/object/class_db.h"
#include "core/object/object.h"

class ThemeDB : public Object {
	OVCLASS(ThemeDB, Object);

	static inline ThemeDB *singleton = nullptr;

	Ref<Resource> project_theme;
	Ref<Resource> fallback_font;

public:
	static ThemeDB *get_singleton() { return singleton; }

	// Declares the "gui/theme/" settings and loads the project theme and font they name.
	void initialize_theme();

	Ref<Resource> get_project_theme() const { return project_theme; }
	Ref<Resource> get_fallback_font() const { return fallback_font; }

	ThemeDB();
	~ThemeDB() override;
};
