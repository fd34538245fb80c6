#pragma once

// Resource: the base of every asset that is saved and loaded as a file (translations, images, scripts,
// scenes). A resource is reference-counted, knows the path it was loaded from or saved to, and tells
// the savers under which class name and with which file extension it is written. Loading, saving and
// the cache of loaded resources belong to the resource loader and savers.

#include "core/object/ref_counted.h"

class Resource : public RefCounted {
	OVCLASS(Resource, RefCounted);

	String path_cache;

public:
	// Run by the class registration templates for every resource class (derived classes inherit it):
	// files of the plain resource format hold a Resource. The first registration of an extension
	// wins, so "res" stays with "Resource" whichever resource class registers first.
	static void _register_class_hook();

	// The extension of the files a saver writes for this kind of resource, without the dot.
	virtual String get_base_extension() const { return "res"; }

	// The path this resource was loaded from or saved to; empty for a resource made at run time.
	String get_path() const { return path_cache; }
	void set_path(const String &p_path) { path_cache = p_path; }

	Resource() {}
};
