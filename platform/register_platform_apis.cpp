#include "platform/register_platform_apis.h"

#include "platform/android/api/android_api.h"
#include "platform/ios/api/ios_api.h"
#include "platform/web/api/web_api.h"

void register_platform_apis() {
	register_android_api();
	register_ios_api();
	register_web_api();
}

void unregister_platform_apis() {
	unregister_android_api();
	unregister_ios_api();
	unregister_web_api();
}
