#pragma once

#include "app/batch/BatchSummary.h"
#include "session/FileList.h"

#include <QString>

namespace lumora {

// The texts of the notice above Go and Close, all in this one place; lines break with a line feed.

// "1 picture", "N pictures".
QString PicturesText(int count);

// How a batch ended: "21 pictures written to ~/Photos", "12 of 21 written to ~/Photos, stopped", with the
// pictures skipped and those not written counted when there are any; then, on a line of its own, how many
// pictures were written without all of their metadata.
QString RunEndedNotice(const TBatchSummary& summary);

// What of the pictures' metadata a batch left out, a line for each thing with the picture's name and why;
// empty when it left out nothing. Too long for the notice itself: it is the notice's detail.
QString MetadataLeftOutDetails(const TBatchSummary& summary);

// What a new list left out and why, a line per reason; empty when it left out nothing.
QString LeftOutNotice(const TLeftOut& leftOut);

} // namespace lumora
