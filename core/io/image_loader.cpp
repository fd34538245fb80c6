#include "core/io/image_loader.h"

#include "core/io/resource_uid.h"
#include "core/object/class_db.h"

Error ImageFormatLoader::read_whole_file(Ref<FileAccess> p_file, Vector<uint8_t> &r_bytes, int &r_size) {
	const uint64_t length = p_file->get_length();
	ERR_FAIL_COND_V(length == 0, ERR_FILE_CORRUPT);
	ERR_FAIL_COND_V(length > uint64_t(INT32_MAX), ERR_FILE_CORRUPT);
	const Error err = r_bytes.resize(length);
	if (err != OK) {
		return err;
	}
	const int64_t read = p_file->get_buffer(r_bytes.ptrw(), length);
	r_size = read > 0 ? int(MIN(uint64_t(read), length)) : 0;
	return OK;
}

bool ImageFormatLoader::recognize(const String &p_extension) const {
	List<String> extensions;
	get_recognized_extensions(&extensions);
	for (const String &extension : extensions) {
		if (extension.nocasecmp_to(p_extension) == 0) {
			return true;
		}
	}
	return false;
}

void ImageFormatLoader::_bind_methods() {
	BIND_BITFIELD_FLAG(FLAG_NONE);
	BIND_BITFIELD_FLAG(FLAG_FORCE_LINEAR);
	BIND_BITFIELD_FLAG(FLAG_CONVERT_COLORS);
}

MethodInfo ImageFormatLoaderExtension::_describe_get_recognized_extensions() {
	MethodInfo info(Variant::PACKED_STRING_ARRAY, "_get_recognized_extensions");
	info.flags = METHOD_FLAG_VIRTUAL | METHOD_FLAG_CONST;
	return info;
}

MethodInfo ImageFormatLoaderExtension::_describe_load_image() {
	PropertyInfo flags = GetTypeInfo<BitField<ImageFormatLoader::LoaderFlags>>::type_property_info();
	flags.name = "flags";
	MethodInfo info(Variant::INT, "_load_image", PropertyInfo(Variant::OBJECT, "image", PROPERTY_HINT_RESOURCE_TYPE, "Image"), PropertyInfo(Variant::OBJECT, "fileaccess", PROPERTY_HINT_RESOURCE_TYPE, "FileAccess"), flags, PropertyInfo(Variant::FLOAT, "scale"));
	info.return_val = GetTypeInfo<Error>::type_property_info();
	info.flags = METHOD_FLAG_VIRTUAL;
	return info;
}

void ImageFormatLoaderExtension::_bind_methods() {
	ClassDB::add_virtual_method(get_class_static(), _describe_get_recognized_extensions());
	ClassDB::add_virtual_method(get_class_static(), _describe_load_image());
	ClassDB::bind_method(D_METHOD("add_format_loader"), &ImageFormatLoaderExtension::add_format_loader);
	ClassDB::bind_method(D_METHOD("remove_format_loader"), &ImageFormatLoaderExtension::remove_format_loader);
}

Error ImageFormatLoaderExtension::load_image(Ref<Image> p_image, Ref<FileAccess> p_fileaccess, BitField<ImageFormatLoader::LoaderFlags> p_flags, float p_scale) {
	Error err = ERR_UNAVAILABLE;
	load_image_override.call(this, &get_class_static, &_describe_load_image, err, p_image, p_fileaccess, int64_t(p_flags), p_scale);
	return err;
}

void ImageFormatLoaderExtension::get_recognized_extensions(List<String> *p_extensions) const {
	PackedStringArray extensions;
	if (get_recognized_extensions_override.call(this, &get_class_static, &_describe_get_recognized_extensions, extensions)) {
		for (const String &extension : extensions) {
			p_extensions->push_back(extension);
		}
	}
}

void ImageFormatLoaderExtension::add_format_loader() {
	ImageLoader::add_image_format_loader(this);
}

void ImageFormatLoaderExtension::remove_format_loader() {
	ImageLoader::remove_image_format_loader(this);
}

Error ImageLoader::load_image(const String &p_file, Ref<Image> p_image, Ref<FileAccess> p_custom, BitField<ImageFormatLoader::LoaderFlags> p_flags, float p_scale) {
	ERR_FAIL_COND_V_MSG(p_image.is_null(), ERR_INVALID_PARAMETER, "Can't load an image: invalid Image object.");
	const String path = ResourceUID::ensure_path(p_file);

	Ref<FileAccess> f = p_custom;
	if (f.is_null()) {
		Error err;
		f = FileAccess::open(path, FileAccess::READ, &err);
		ERR_FAIL_COND_V_MSG(f.is_null(), err, vformat("Error opening file '%s'.", path));
	}

	const String extension = path.get_extension();
	// Every loader reads from where the file stood when the search began, not from where a failed
	// loader left it.
	const uint64_t start = f->get_position();
	// A copy, so that a loader that adds or removes loaders does not disturb the walk.
	const Vector<Ref<ImageFormatLoader>> loaders = loader;
	for (const Ref<ImageFormatLoader> &format_loader : loaders) {
		if (!format_loader->recognize(extension)) {
			continue;
		}
		f->seek(start);
		const Error err = format_loader->load_image(p_image, f, p_flags, p_scale);
		if (err == OK) {
			return OK;
		}
		ERR_PRINT(vformat("Error loading image: '%s'.", path));
		if (err != ERR_FILE_UNRECOGNIZED) {
			return err;
		}
	}
	return ERR_FILE_UNRECOGNIZED;
}

void ImageLoader::get_recognized_extensions(List<String> *p_extensions) {
	for (const Ref<ImageFormatLoader> &format_loader : loader) {
		format_loader->get_recognized_extensions(p_extensions);
	}
}

Ref<ImageFormatLoader> ImageLoader::recognize(const String &p_extension) {
	for (const Ref<ImageFormatLoader> &format_loader : loader) {
		if (format_loader->recognize(p_extension)) {
			return format_loader;
		}
	}
	return Ref<ImageFormatLoader>();
}

void ImageLoader::add_image_format_loader(Ref<ImageFormatLoader> p_loader) {
	loader.push_back(p_loader);
}

void ImageLoader::remove_image_format_loader(Ref<ImageFormatLoader> p_loader) {
	for (int64_t i = 0; i < loader.size(); i++) {
		if (loader[i] == p_loader) {
			loader.remove_at(i);
			return;
		}
	}
}

void ImageLoader::cleanup() {
	while (!loader.is_empty()) {
		loader.remove_at(0);
	}
}

Ref<Resource> ResourceFormatLoaderImage::load(const String &p_path, const String &p_original_path, Error *r_error, bool p_use_sub_threads, float *r_progress, CacheMode p_cache_mode) {
	const Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
	if (f.is_null()) {
		if (r_error) {
			*r_error = ERR_CANT_OPEN;
		}
		return Ref<Resource>();
	}

	uint8_t header[4] = { 0, 0, 0, 0 };
	const int64_t read = f->get_buffer(header, 4);
	const bool unrecognized = read != 4 || header[0] != 'O' || header[1] != 'V' || header[2] != 'I' || header[3] != 'M';
	if (unrecognized) {
		if (r_error) {
			*r_error = ERR_FILE_UNRECOGNIZED;
		}
		ERR_FAIL_V(Ref<Resource>());
	}

	const String extension = f->get_pascal_string();
	const Ref<ImageFormatLoader> format_loader = ImageLoader::recognize(extension);
	if (format_loader.is_null()) {
		if (r_error) {
			*r_error = ERR_FILE_UNRECOGNIZED;
		}
		ERR_FAIL_V(Ref<Resource>());
	}

	Ref<Image> image;
	image.instantiate();
	const Error err = format_loader->load_image(image, f, ImageFormatLoader::FLAG_NONE, 1.0);
	if (r_error) {
		*r_error = err;
	}
	if (err != OK) {
		return Ref<Resource>();
	}
	return image;
}

void ResourceFormatLoaderImage::get_recognized_extensions(List<String> *p_extensions) const {
	p_extensions->push_back("image");
}

bool ResourceFormatLoaderImage::handles_type(const String &p_type) const {
	return p_type == "Image";
}

String ResourceFormatLoaderImage::get_resource_type(const String &p_path) const {
	return p_path.get_extension().to_lower() == "image" ? String("Image") : String();
}
