/*
 * Joins finished entries into one byte string, checking each against its directory record first,
 * so that offsets looked up in the directory hold in the result. The first mismatch ends the work
 * and discards what was joined so far.
 */
#include "forge/volume_writer.h"

Bytes AssembleVolume(const VolumeEntry* directory, int count, const std::vector<Bytes>& entries,
                     std::string& error) {
    Bytes volume;
    if (static_cast<int>(entries.size()) != count) {
        error = "expected " + std::to_string(count) + " entries, made " +
                std::to_string(entries.size());
        return {};
    }
    for (int n = 1; n <= count; ++n) {
        const VolumeEntry& record = directory[n - 1];
        const Bytes& entry = entries[n - 1];
        // The bytes joined so far are this entry's start: after entries of 10 and 5 bytes, the
        // third record must say 15.
        if (record.offset != volume.size()) {
            error = "entry " + std::to_string(n) + " would start at " +
                    std::to_string(volume.size()) + ", its directory says " +
                    std::to_string(record.offset);
            return {};
        }
        if (entry.size() != record.size) {
            error = "entry " + std::to_string(n) + " is " + std::to_string(entry.size()) +
                    " bytes, its directory says " + std::to_string(record.size);
            return {};
        }
        volume.insert(volume.end(), entry.begin(), entry.end());
    }
    return volume;
}
