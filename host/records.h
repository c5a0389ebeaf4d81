// Records shared between the host runtime and the driver: the public
// q9dos/records.hpp, whose names the runtime and the driver use unqualified.
#ifndef Q9_HOST_RECORDS_H_
#define Q9_HOST_RECORDS_H_

#include "q9dos/records.hpp"

using q9dos::DrvReg;
using q9dos::Drv_FCB;
using q9dos::Drv_KCB;
using q9dos::FieldInfo;
using q9dos::FieldTypeNumeric;
using q9dos::FieldTypePart;
using q9dos::FieldTypeString;
using q9dos::FileDecl;
using q9dos::KeyComponent;
using q9dos::KeyDecl;
using q9dos::MemoEntry;

using q9dos::kTextLengthPrefixed;
using q9dos::kTextZeroTerminated;

using q9dos::kCallClearError;
using q9dos::kCallDestroy;
using q9dos::kCallRemember;

using q9dos::kStatusAltKey;
using q9dos::kStatusBufferedMode;
using q9dos::kStatusInUse;
using q9dos::kStatusLastBytes;
using q9dos::kStatusLevelSet;
using q9dos::kStatusMarked;
using q9dos::kStatusOpen;
using q9dos::kStatusWriteAccess;

using q9dos::kIoQuickScan;
using q9dos::kIoReadOnly;
using q9dos::kIoRecordValid;
using q9dos::kIoShared;

using q9dos::kDeclMayCreate;
using q9dos::kDeclOem;

using q9dos::kAttrDetailsNeedAllow;
using q9dos::kAttrMayCreate;
using q9dos::kAttrOem;

#endif  // Q9_HOST_RECORDS_H_
