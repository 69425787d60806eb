/*
 * Connects the router to the decoders: the constructor registers this object for each handled
 * type, and the router's calls then arrive in the handlers below. Position, measurement and
 * almanac frames are first read into a local struct, which is applied only if the read succeeds.
 * The other decoders take the raw frame and check it themselves, while the two block handlers cut
 * out the text to be recorded.
 */
#include "comm/receiver/decode/receiver_message_handler.h"

#include <cstring>

#include "comm/receiver/decode/receiver_decode_almanac.h"
#include "comm/receiver/decode/receiver_decode_ephemeris.h"
#include "comm/receiver/decode/receiver_decode_epoch.h"
#include "comm/receiver/decode/receiver_decode_fields.h"
#include "comm/receiver/decode/receiver_decode_measurement.h"
#include "comm/receiver/decode/receiver_decode_position.h"
#include "comm/receiver/decode/receiver_decode_sbas.h"
#include "comm/receiver/decode/receiver_decode_status.h"
#include "comm/receiver/messages/receiver_message_router.h"

namespace ostrel {
namespace {

constexpr int kHandledTypes[] = {kReceiverPbn, kReceiverMca, kReceiverSnv, kReceiverPos, kReceiverAlm,
                                 kReceiverSnw, kReceiverSba, kReceiverObi, kReceiverA2d, kReceiverIon};

constexpr char kSbasDataMarker[] = ",DAT,";
constexpr size_t kSbasMarkerByte = 10;
constexpr size_t kSbasTextByte = 15;
// The 15 bytes before the text plus 2 left off at the end.
constexpr size_t kSbasFrameOverhead = 17;
constexpr size_t kIonosphereFrameOverhead = 13;

}  // namespace

ReceiverMessageHandler::ReceiverMessageHandler(ReceiverMessageRouter* router) {
  if (router == nullptr) return;
  // The router receives a pointer to this object, so the handler must outlive its use there. The
  // slots are pointers to virtual members of the base class, so calling one reaches the override
  // here.
  for (int type : kHandledTypes) router->Register(type, this, ReceiverSlotOf(type));
}

uint8_t ReceiverMessageHandler::OnPositionBinary(const ReceiverFrame& frame) {
  // Zeroed so that no field is indeterminate, whatever the reader fills in.
  PositionMessage message{};
  if (ReadPositionMessage(frame, message)) CompletePositionEpoch(message);
  return 0;
}

uint8_t ReceiverMessageHandler::OnMeasurement(const ReceiverFrame& frame) {
  MeasurementMessage message{};
  if (ReadMeasurementMessage(frame, message)) DecodeMeasurement(message);
  return 0;
}

uint8_t ReceiverMessageHandler::OnEphemeris(const ReceiverFrame& frame) {
  DecodeEphemeris(frame);
  return 0;
}

uint8_t ReceiverMessageHandler::OnPosition(const ReceiverFrame& frame) {
  PositionSentence sentence{};
  if (ReadPositionSentence(frame, sentence)) DecodePosition(sentence);
  return 0;
}

uint8_t ReceiverMessageHandler::OnAlmanac(const ReceiverFrame& frame) {
  AlmanacSentence sentence{};
  if (ReadAlmanacSentence(frame, sentence)) DecodeAlmanac(sentence);
  return 0;
}

uint8_t ReceiverMessageHandler::OnSbasMessage(const ReceiverFrame& frame) {
  DecodeSbasMessage(frame);
  return 0;
}

uint8_t ReceiverMessageHandler::OnSbasData(const ReceiverFrame& frame) {
  // The length check also covers the marker bytes 10 to 14 compared next, and keeps the unsigned
  // subtraction from wrapping. A frame of 40 bytes yields 23 bytes of text; one of 17 yields none.
  if (frame.data == nullptr || frame.length < kSbasFrameOverhead) return 0;
  if (std::memcmp(frame.data + kSbasMarkerByte, kSbasDataMarker, sizeof kSbasDataMarker - 1) != 0) return 0;
  RecordSbasBlock(frame.data + kSbasTextByte, frame.length - kSbasFrameOverhead);
  return 0;
}

uint8_t ReceiverMessageHandler::OnObservationIndicator(const ReceiverFrame& frame) {
  DecodeObservationIndicator(frame);
  return 0;
}

uint8_t ReceiverMessageHandler::OnA2d(const ReceiverFrame& frame) {
  DecodeA2d(frame);
  return 0;
}

uint8_t ReceiverMessageHandler::OnIonosphere(const ReceiverFrame& frame) {
  // A shorter frame would make the unsigned length below wrap to a huge count.
  if (frame.data == nullptr || frame.length < kIonosphereFrameOverhead) return 0;
  RecordIonosphereBlock(frame.data + kFrameDataStart, frame.length - kIonosphereFrameOverhead);
  return 0;
}

}  // namespace ostrel
