#pragma once

// Imported assets: a game names its assets by their source paths, while what loads is the copy the
// project's import step wrote in an engine format. Beside each source file lies an import side file
// (the source path plus ".import") naming the copy, its type, its importer and its id.
// ResourceFormatImporter is the format loader of every path that has such a side file: it reads the
// side file and hands the load on to the copy under the source path, and answers the loader's
// queries for such paths. ResourceImporter is the base of importers; the run-time registers none.
// ResourceFormatImporterSaver rewrites the id in a side file.

#include "core/io/resource_loader.h"
#include "core/io/resource_saver.h"
#include "core/io/resource_uid.h"

class ResourceImporter : public RefCounted {
	OVCLASS(ResourceImporter, RefCounted);

protected:
	static void _bind_methods();

public:
	enum ImportOrder {
		IMPORT_ORDER_DEFAULT = 0,
		IMPORT_ORDER_SCENE = 100,
	};

	virtual String get_importer_name() const = 0;
	virtual void get_recognized_extensions(List<String> *p_extensions) const = 0;
	// The extension of the file the importer writes; empty for an importer that writes none.
	virtual String get_save_extension() const = 0;
	virtual String get_resource_type() const = 0;
	virtual float get_priority() const { return 1.0f; }
	virtual int get_import_order() const { return IMPORT_ORDER_DEFAULT; }
};

VARIANT_ENUM_CAST(ResourceImporter::ImportOrder);

class ResourceFormatImporter : public ResourceFormatLoader {
	OVCLASS(ResourceFormatImporter, ResourceFormatLoader);

public:
	// What an import side file says.
	struct PathAndType {
		String path;
		String type;
		String importer;
		String group_file;
		Variant metadata;
		ResourceUID::ID uid = ResourceUID::INVALID_ID;
	};

private:
	static inline ResourceFormatImporter *singleton = nullptr;

	Vector<Ref<ResourceImporter>> importers;

	Error _get_path_and_type(const String &p_path, PathAndType &r_path_and_type, bool *r_valid = nullptr) const;

public:
	static ResourceFormatImporter *get_singleton() { return singleton; }

	// Reads an import side file from p_stream; p_path is the source path, named in reports. Only the
	// keys before the first section other than "remap" count.
	Error _parse_import_file(VariantParser::Stream *p_stream, const String &p_path, PathAndType &r_path_and_type, bool *r_valid = nullptr) const;

	Ref<Resource> load(const String &p_path, const String &p_original_path = "", Error *r_error = nullptr, bool p_use_sub_threads = false, float *r_progress = nullptr, CacheMode p_cache_mode = CACHE_MODE_REUSE) override;
	bool exists(const String &p_path) const override;
	void get_recognized_extensions(List<String> *p_extensions) const override;
	void get_recognized_extensions_for_type(const String &p_type, List<String> *p_extensions) const override;
	bool recognize_path(const String &p_path, const String &p_for_type = String()) const override;
	bool handles_type(const String &p_type) const override { return true; }
	void get_classes_used(const String &p_path, HashSet<StringName> *r_classes) override;
	String get_resource_type(const String &p_path) const override;
	int64_t get_resource_uid(const String &p_path) const override;
	bool has_custom_uid_support() const override { return true; }
	void get_dependencies(const String &p_path, List<String> *p_dependencies, bool p_add_types = false) override;
	bool is_import_valid(const String &p_path) const override;
	bool is_imported_source(const String &p_path) const override { return recognize_path(p_path); }
	int get_import_order(const String &p_path) const override;
	String get_import_group_file(const String &p_path) const override;
	virtual Variant get_resource_metadata(const String &p_path) const;

	String get_internal_resource_path(const String &p_path) const;
	Ref<ResourceImporter> get_importer_by_name(const String &p_name) const;
	Ref<ResourceImporter> get_importer_by_extension(const String &p_extension) const;

	ResourceFormatImporter();
	~ResourceFormatImporter() override;
};

// Only rewrites the id in an import side file; it accepts no resource, so saves never come to it.
class ResourceFormatImporterSaver : public ResourceFormatSaver {
	OVCLASS(ResourceFormatImporterSaver, ResourceFormatSaver);

public:
	Error set_uid(const String &p_path, int64_t p_uid) override;
};
