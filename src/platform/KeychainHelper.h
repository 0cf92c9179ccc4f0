#pragma once
// Deletes every secret the app stored, whatever its account (factory reset).
namespace velmo {

class KeychainHelper {
public:
    static void deleteAll();
};

} // namespace velmo
