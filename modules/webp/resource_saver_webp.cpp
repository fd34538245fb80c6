#include "modules/webp/resource_saver_webp.h"

#include "core/io/file_access.h"
#include "modules/webp/webp_common.h"

Error ResourceSaverWebP::save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags) {
	// Textures are reached by name, so the saver serves whatever image texture class is registered.
	ERR_FAIL_COND_V_MSG(!recognize(p_resource), ERR_INVALID_PARAMETER, "Can't save invalid texture as WebP.");
	ERR_FAIL_COND_V_MSG(int(p_resource->call("get_width")) == 0, ERR_INVALID_PARAMETER, "Can't save empty texture as WebP.");
	const Ref<Image> img = p_resource->call("get_image");
	return save_image(p_path, img, false);
}

Error ResourceSaverWebP::save_image(const String &p_path, const Ref<Image> &p_img, const bool p_lossy, const float p_quality) {
	const Vector<uint8_t> buffer = save_image_to_buffer(p_img, p_lossy, p_quality);
	// The packer has reported why it made nothing; no empty file is written.
	ERR_FAIL_COND_V(buffer.is_empty(), ERR_CANT_CREATE);
	Error err;
	const Ref<FileAccess> file = FileAccess::open(p_path, FileAccess::WRITE, &err);
	ERR_FAIL_COND_V_MSG(err, err, vformat("Can't save WebP at path: '%s'.", p_path));

	file->store_buffer(buffer.ptr(), buffer.size());
	if (file->get_error() != OK && file->get_error() != ERR_FILE_EOF) {
		return ERR_CANT_CREATE;
	}
	return OK;
}

Vector<uint8_t> ResourceSaverWebP::save_image_to_buffer(const Ref<Image> &p_img, const bool p_lossy, const float p_quality) {
	return p_lossy ? WebPCommon::_webp_lossy_pack(p_img, p_quality) : WebPCommon::_webp_lossless_pack(p_img);
}

bool ResourceSaverWebP::recognize(const Ref<Resource> &p_resource) const {
	return p_resource.is_valid() && p_resource->is_class("ImageTexture");
}

void ResourceSaverWebP::get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const {
	if (recognize(p_resource)) {
		p_extensions->push_back("webp");
	}
}

ResourceSaverWebP::ResourceSaverWebP() {
	Image::save_webp_func = &save_image;
	Image::save_webp_buffer_func = &save_image_to_buffer;
}
