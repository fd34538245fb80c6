#pragma once

// The image format loaders and their registry. ImageFormatLoader decodes one file format into an Image;
// ImageLoader keeps the registered loaders in order and picks them by file extension, case-insensitively.
// ImageFormatLoaderExtension lets scripts and native extensions add loaders. ResourceFormatLoaderImage
// reads the engine's image resource file: the magic "OVIM", a 32-bit length and the extension of the
// embedded image file, then that file as it would lie on disk.
//
// The list is written at start-up, shut-down and by explicit script calls, and read without locks by every
// loading thread.

#include "core/io/file_access.h"
#include "core/io/image.h"
#include "core/io/resource_loader.h"
#include "core/templates/list.h"
#include "core/variant/type_info.h"

class ImageFormatLoader : public RefCounted {
	OVCLASS(ImageFormatLoader, RefCounted);

	friend class ImageLoader;
	friend class ResourceFormatLoaderImage;

public:
	enum LoaderFlags : int64_t {
		FLAG_NONE = 0,
		FLAG_FORCE_LINEAR = 1,
		FLAG_CONVERT_COLORS = 2,
	};

protected:
	static void _bind_methods();

	// Reads the whole file for a decoder that takes an int length: files over 2 GiB or empty are
	// corrupt, and only the bytes that arrived are counted, so a short read is a file cut short, never
	// stale memory.
	static Error read_whole_file(Ref<FileAccess> p_file, Vector<uint8_t> &r_bytes, int &r_size);

public:
	// Decodes the file from its current position into p_image.
	virtual Error load_image(Ref<Image> p_image, Ref<FileAccess> p_fileaccess, BitField<ImageFormatLoader::LoaderFlags> p_flags = FLAG_NONE, float p_scale = 1.0) = 0;
	virtual void get_recognized_extensions(List<String> *p_extensions) const = 0;
	bool recognize(const String &p_extension) const;

	~ImageFormatLoader() override {}
};

VARIANT_BITFIELD_CAST(ImageFormatLoader::LoaderFlags);

class ImageFormatLoaderExtension : public ImageFormatLoader {
	OVCLASS(ImageFormatLoaderExtension, ImageFormatLoader);

	mutable OVVirtual get_recognized_extensions_override { "_get_recognized_extensions" };
	mutable OVVirtual load_image_override { "_load_image" };

	static MethodInfo _describe_get_recognized_extensions();
	static MethodInfo _describe_load_image();

protected:
	static void _bind_methods();

public:
	Error load_image(Ref<Image> p_image, Ref<FileAccess> p_fileaccess, BitField<ImageFormatLoader::LoaderFlags> p_flags = FLAG_NONE, float p_scale = 1.0) override;
	void get_recognized_extensions(List<String> *p_extensions) const override;

	void add_format_loader();
	void remove_format_loader();
};

class ImageLoader {
	static inline Vector<Ref<ImageFormatLoader>> loader;
	friend class ResourceFormatLoaderImage;

public:
	static Error load_image(const String &p_file, Ref<Image> p_image, Ref<FileAccess> p_custom = Ref<FileAccess>(), BitField<ImageFormatLoader::LoaderFlags> p_flags = ImageFormatLoader::FLAG_NONE, float p_scale = 1.0);
	static void get_recognized_extensions(List<String> *p_extensions);
	static Ref<ImageFormatLoader> recognize(const String &p_extension);

	static void add_image_format_loader(Ref<ImageFormatLoader> p_loader);
	static void remove_image_format_loader(Ref<ImageFormatLoader> p_loader);
	static int get_loader_count() { return int(loader.size()); }

	static void cleanup();
};

class ResourceFormatLoaderImage : public ResourceFormatLoader {
	OVCLASS(ResourceFormatLoaderImage, ResourceFormatLoader);

public:
	Ref<Resource> load(const String &p_path, const String &p_original_path = "", Error *r_error = nullptr, bool p_use_sub_threads = false, float *r_progress = nullptr, CacheMode p_cache_mode = CACHE_MODE_REUSE) override;
	void get_recognized_extensions(List<String> *p_extensions) const override;
	bool handles_type(const String &p_type) const override;
	String get_resource_type(const String &p_path) const override;
};
