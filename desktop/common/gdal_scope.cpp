#include "desktop/common/gdal_scope.h"

#include <mutex>

#include <cpl_error.h>

namespace ostrel::desktop {
namespace {

thread_local std::string firstFailure;

void CPL_STDCALL KeepFirstFailure(CPLErr level, CPLErrorNum, const char* message) {
  if ((level == CE_Failure || level == CE_Fatal) && firstFailure.empty() && message != nullptr) {
    firstFailure = message;
  }
}

std::once_flag registered;

}  // namespace

void RegisterGdalDrivers() {
  std::call_once(registered, [] { GDALAllRegister(); });
}

bool RegisterOnlyGdalDrivers(std::initializer_list<void (*)()> registrars) {
  bool only = false;
  std::call_once(registered, [&] {
    for (void (*registrar)() : registrars) registrar();
    only = true;
  });
  return only;
}

QuietGdal::QuietGdal() : outerFirstFailure_(std::move(firstFailure)) {
  RegisterGdalDrivers();
  firstFailure.clear();
  CPLPushErrorHandler(KeepFirstFailure);
  CPLErrorReset();
}

QuietGdal::~QuietGdal() {
  CPLPopErrorHandler();
  firstFailure = std::move(outerFirstFailure_);
}

std::string QuietGdal::FirstFailure() { return firstFailure; }

std::string QuietGdal::LastMessageTail() {
  const char* message = CPLGetLastErrorMsg();
  return message != nullptr && *message != '\0' ? std::string(": ") + message : std::string();
}

}  // namespace ostrel::desktop
