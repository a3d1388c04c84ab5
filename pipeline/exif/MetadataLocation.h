#pragma once

namespace lumora {

// Whether a result keeps where its source was taken: EXIF's GPS directory and XMP's location properties
// (RemoveXmpLocation), in the extended XMP too (RemoveExtendedXmpLocation).
enum class TLocation { Kept, Removed };

} // namespace lumora
