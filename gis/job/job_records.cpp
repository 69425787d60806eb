/*
 * Moves the fields of the plain records to and from the stream in a fixed order. A payload carries
 * neither field names nor a length, so each WritePayload and ReadPayload pair must agree in the
 * order and width of its fields. Where reads are chained with &&, the first failure leaves the
 * later fields as they were, which in a reused object means the values of an earlier record. The
 * type code and the check sum are the caller's work.
 */
#include "gis/job/job_records.h"

#include <algorithm>
#include <cstring>

namespace ostrel {

// The limit n counts characters, not the buffer size: with n = 21 and a text of 30, 21 bytes are
// copied and the terminator goes to index 21. An empty text leaves just the terminator. The text
// must not overlap the buffer, since memcpy does not allow it.
void CopyBoundedText(char* destination, size_t n, std::string_view text) {
  size_t kept = std::min(n, text.size());
  std::memcpy(destination, text.data(), kept);
  destination[kept] = '\0';
}

bool FeatureEntryRecord::WritePayload(JobFileStream& stream) const {
  return stream.WriteU16(entryId) && stream.WriteU16(typeField);
}

bool FeatureEntryRecord::ReadPayload(JobFileStream& stream) {
  return stream.ReadU16(entryId) && stream.ReadU16(typeField);
}

// The widths add up to 2 + 8 + 3 * 8 + 2 * 4 + 5 * 2 = 52 bytes.
bool PositionRecord::WritePayload(JobFileStream& stream) const {
  return stream.WriteU16(week) && stream.WriteF64(secondsOfWeek) && stream.WriteF64(x) &&
         stream.WriteF64(y) && stream.WriteF64(z) && stream.WriteF32(speed) &&
         stream.WriteF32(course) && stream.WriteU16(averagingSeconds) &&
         stream.WriteU16(satellitesAndFlags) && stream.WriteU16(pdop100) &&
         stream.WriteU16(horizontalError1000) && stream.WriteU16(verticalError1000);
}

bool PositionRecord::ReadPayload(JobFileStream& stream) {
  return stream.ReadU16(week) && stream.ReadF64(secondsOfWeek) && stream.ReadF64(x) &&
         stream.ReadF64(y) && stream.ReadF64(z) && stream.ReadF32(speed) &&
         stream.ReadF32(course) && stream.ReadU16(averagingSeconds) &&
         stream.ReadU16(satellitesAndFlags) && stream.ReadU16(pdop100) &&
         stream.ReadU16(horizontalError1000) && stream.ReadU16(verticalError1000);
}

bool FeatureTimingRecord::WritePayload(JobFileStream& stream) const {
  return stream.WriteU16(startWeek) && stream.WriteF64(startSeconds) &&
         stream.WriteF64(elapsedSeconds) && stream.WriteU16(flags) &&
         stream.WriteU16(intervalType) && stream.WriteU16(intervalValue) &&
         stream.WriteU16(reserved);
}

bool FeatureTimingRecord::ReadPayload(JobFileStream& stream) {
  // The field is a float but the file holds an f64, so the value goes through a local double,
  // which stays 0.0 when the week cannot be read.
  double start = 0.0;
  bool ok = stream.ReadU16(startWeek) && stream.ReadF64(start) &&
            stream.ReadF64(elapsedSeconds) && stream.ReadU16(flags) &&
            stream.ReadU16(intervalType) && stream.ReadU16(intervalValue) &&
            stream.ReadU16(reserved);
  // Between 262144 and 524288 a float moves in steps of 1/32, so 400000.01 becomes 400000.0 here.
  startSeconds = float(start);
  return ok;
}

bool PointOffsetRecord::WritePayload(JobFileStream& stream) const {
  return stream.WriteF64(direction) && stream.WriteF64(horizontal) && stream.WriteF64(vertical);
}

bool PointOffsetRecord::ReadPayload(JobFileStream& stream) {
  return stream.ReadF64(direction) && stream.ReadF64(horizontal) && stream.ReadF64(vertical);
}

bool LineOffsetRecord::WritePayload(JobFileStream& stream) const {
  // The cast turns the unset side, -1, into 65535; read back as a signed word it is -1 again.
  return stream.WriteU16(uint16_t(side)) && stream.WriteF64(horizontal) &&
         stream.WriteF64(vertical);
}

bool LineOffsetRecord::ReadPayload(JobFileStream& stream) {
  return stream.ReadI16(side) && stream.ReadF64(horizontal) && stream.ReadF64(vertical);
}

bool TaggedValueRecord::WritePayload(JobFileStream& stream) const {
  return stream.WriteString(text) && stream.WriteU32(value);
}

bool TaggedValueRecord::ReadPayload(JobFileStream& stream) {
  stream.ReadString(text);
  return stream.ReadU32(value);
}

bool SlotSelectRecord::WritePayload(JobFileStream& stream) const { return stream.WriteU16(slot); }

bool SlotSelectRecord::ReadPayload(JobFileStream& stream) { return stream.ReadU16(slot); }

bool JobInfoRecord::WritePayload(JobFileStream& stream) const {
  return stream.WriteU16(firstNumber) && stream.WriteString(firstText) &&
         stream.WriteString(secondText) && stream.WriteU16(secondNumber);
}

bool JobInfoRecord::ReadPayload(JobFileStream& stream) {
  return stream.ReadU16(firstNumber) && stream.ReadString(firstText) &&
         stream.ReadString(secondText) && stream.ReadU16(secondNumber);
}

bool BlockRecord::WritePayload(JobFileStream& stream) const {
  static constexpr uint8_t kZeros[kBytes] = {};
  return stream.WriteBytes(kZeros, kBytes);
}

bool BlockRecord::ReadPayload(JobFileStream& stream) {
  // The content is dropped, but the bytes must still be taken from the stream, or the check word
  // would be looked for 512 bytes too early.
  uint8_t ignored[kBytes];
  return stream.ReadBytes(ignored, kBytes);
}

bool JobKindRecord::WritePayload(JobFileStream& stream) const { return stream.WriteU16(kind); }

bool JobKindRecord::ReadPayload(JobFileStream& stream) { return stream.ReadU16(kind); }

}  // namespace ostrel
