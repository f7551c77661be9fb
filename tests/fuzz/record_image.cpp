/*
 * Builds the bytes a timer file should leave in the record by laying the file over a new timer's
 * defaults; getting those resets the global Timer, so take any image of the live record first.
 */
#include "record_image.h"

#include <algorithm>
#include <cstddef>
#include <utility>

std::string Image(const TimerRecord& record) {
    return std::string(reinterpret_cast<const char*>(&record), sizeof record);
}

std::string DefaultImage() {
    InitTimerRecord();
    return Image(Timer);
}

std::string ExpectedImage(const std::string& file) {
    std::string image = DefaultImage();
    // Puts in as many bytes as it takes out, so the image keeps its size.
    image.replace(0, std::min(file.size(), image.size()), file.substr(0, image.size()));
    const std::pair<size_t, size_t> texts[] = {{offsetof(TimerRecord, Title), sizeof Timer.Title},
                                               {offsetof(TimerRecord, LogFileName), sizeof Timer.LogFileName},
                                               {offsetof(TimerRecord, Task), sizeof Timer.Task}};
    // A NUL in a later field, or none at all (npos), both count as missing from this text.
    for (const auto& [offset, size] : texts)
        if (image.find('\0', offset) >= offset + size) image[offset + size - 1] = '\0';
    return image;
}
