#pragma once

// ResourceFormatSaver: the base of every saver of a resource file format. It tells which resources and
// paths it accepts and writes a resource in its format; each operation may be overridden natively, by
// a script attached to a plain saver object or by a native extension class, under an underscore name
// ("_save", "_recognize", ...): the script answers first, then the extension, then the default.
//
// ResourceSaver: the ordered list of format savers. A save goes to the first saver that accepts both
// the resource and the path; when it fails, the next accepting saver is tried.

#include "core/io/resource.h"
#include "core/os/mutex.h"
#include "core/templates/local_vector.h"
#include "core/object/ovvirtual.h"
#include "core/templates/list.h"

class ResourceFormatSaver : public RefCounted {
	OVCLASS(ResourceFormatSaver, RefCounted);

	mutable OVVirtual save_override { "_save" };
	mutable OVVirtual set_uid_override { "_set_uid" };
	mutable OVVirtual recognize_override { "_recognize" };
	mutable OVVirtual get_recognized_extensions_override { "_get_recognized_extensions" };
	mutable OVVirtual recognize_path_override { "_recognize_path" };

	static MethodInfo _describe_save();
	static MethodInfo _describe_set_uid();
	static MethodInfo _describe_recognize();
	static MethodInfo _describe_get_recognized_extensions();
	static MethodInfo _describe_recognize_path();

protected:
	static void _bind_methods();

public:
	virtual Error save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags = 0);
	virtual Error set_uid(const String &p_path, int64_t p_uid);
	virtual bool recognize(const Ref<Resource> &p_resource) const;
	virtual void get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const;
	virtual bool recognize_path(const Ref<Resource> &p_resource, const String &p_path) const;

	ResourceFormatSaver() {}
};

class ResourceSaver {
public:
	static constexpr int MAX_SAVERS = 64;

	enum SaverFlags : uint32_t {
		FLAG_NONE = 0,
		FLAG_RELATIVE_PATHS = 1,
		FLAG_BUNDLE_RESOURCES = 2,
		FLAG_CHANGE_PATH = 4,
		FLAG_OMIT_EDITOR_PROPERTIES = 8,
		FLAG_SAVE_BIG_ENDIAN = 16,
		FLAG_COMPRESS = 32,
		FLAG_REPLACE_SUBRESOURCE_PATHS = 64,
	};

	// The optional source of the id a saver writes for a path; nothing in the run-time installs one.
	typedef int64_t (*ResourceSavedGetResourceIDForPath)(const String &p_path, bool p_generate);

private:
	static inline Ref<ResourceFormatSaver> saver[MAX_SAVERS];
	static inline int saver_count = 0;
	// Guards the list and its count. Users walk a copy taken under it (_get_savers), so that a format
	// may save, and another thread change the list, with no lock held.
	static inline BinaryMutex saver_list_mutex;
	static LocalVector<Ref<ResourceFormatSaver>> _get_savers();
	static inline ResourceSavedGetResourceIDForPath save_get_id_for_path = nullptr;

	static Ref<ResourceFormatSaver> _find_custom_resource_format_saver(const String &p_path);

public:
	static Error save(const Ref<Resource> &p_resource, const String &p_path = "", uint32_t p_flags = FLAG_NONE);
	static void get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions);
	static void add_resource_format_saver(const Ref<ResourceFormatSaver> &p_format_saver, bool p_at_front = false);
	static void remove_resource_format_saver(const Ref<ResourceFormatSaver> &p_format_saver);
	static int get_saver_count();
	static Ref<ResourceFormatSaver> get_saver(int p_index);

	static int64_t get_resource_id_for_path(const String &p_path, bool p_generate = false);

	static bool add_custom_resource_format_saver(const String &p_script_path);
	static void add_custom_savers();
	static void remove_custom_savers();
};
