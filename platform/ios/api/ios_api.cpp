#include "platform/ios/api/ios_api.h"

void register_ios_api() {
}

void unregister_ios_api() {
}
