#pragma once

// OVExtensionLibraryLoader: reads an extension's descriptor file (a config file with the extension
// "ovextension"), picks the library that fits the running platform's feature tags, opens it through the
// OS and runs its entry function. One loader serves one OVExtension; destroying the loader never closes
// the library, the extension object does that.

#include "core/extension/ovextension.h"
#include "core/io/config_file.h"
#include "core/variant/callable.h"

#include <functional>

class OVExtensionLibraryLoader : public OVExtensionLoader {
public:
	// The engine version the descriptors' compatibility keys are checked against.
	static constexpr int VERSION_MAJOR = 4;
	static constexpr int VERSION_MINOR = 4;
	static constexpr int VERSION_PATCH = 0;

	// Whether the running platform has a feature tag.
	using FeatureTest = std::function<bool(const String &)>;

	struct ExtensionDependency {
		String path;
		Vector<String> tags;
		String target;
	};

private:
	String descriptor_path;
	void *library_handle = nullptr;
	String library_path;
	String entry_symbol;
	bool static_library = false;
	Vector<ExtensionDependency> dependencies;
	HashMap<String, String> icon_paths_by_class;

public:
	static String find_extension_library(const String &p_path, const Ref<ConfigFile> &p_config, const FeatureTest &p_has_feature);
	static Vector<ExtensionDependency> find_extension_dependencies(const String &p_path, const Ref<ConfigFile> &p_config, const FeatureTest &p_has_feature);

	Error parse_ovextension_file(const String &p_path);

	virtual Error open_library(const String &p_path) override;
	virtual Error initialize(OVExtensionInterfaceGetProcAddress p_get_proc_address, const Ref<OVExtension> &p_extension, OVExtensionInitialization *r_initialization) override;
	virtual void close_library() override;
	virtual bool is_library_open() const override;
	virtual bool has_library_changed() const override;
	virtual bool library_exists() const override;

	const String &get_library_path() const { return library_path; }
	const String &get_entry_symbol() const { return entry_symbol; }
	bool is_static_library() const { return static_library; }
	const Vector<ExtensionDependency> &get_dependencies() const { return dependencies; }
	const HashMap<String, String> &get_icon_paths_by_class() const { return icon_paths_by_class; }
};
