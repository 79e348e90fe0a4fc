// The one mapping of DOS errors onto engine codes, by operation, that the file layer, the DIA
// file and the change log share. A test of the engine's insides, through the file layer's
// internal header.
#include <gtest/gtest.h>

#include "isam/file/file_layer.h"

namespace isam_testing {
namespace {

TEST(CodeFromDos, EachOperationMapsTheErrorsItNames) {
  using host::DosError;
  using isam::Code;
  using isam::FileOperation;
  struct Case {
    FileOperation operation;
    DosError error;
    Code code;
  };
  const Case cases[] = {
      {FileOperation::kCreate, DosError::kOk, Code::kOk},
      {FileOperation::kCreate, DosError::kPathNotFound, Code::kCreatePathNotFound},
      {FileOperation::kCreate, DosError::kTooManyOpenFiles, Code::kTooManyOpenFiles},
      {FileOperation::kCreate, DosError::kFileNotFound, Code::kDosFailure},
      {FileOperation::kCreate, DosError::kAccessDenied, Code::kDosFailure},
      {FileOperation::kOpen, DosError::kFileNotFound, Code::kFileNotFound},
      {FileOperation::kOpen, DosError::kPathNotFound, Code::kFileNotFound},
      {FileOperation::kOpen, DosError::kTooManyOpenFiles, Code::kTooManyOpenFiles},
      {FileOperation::kOpen, DosError::kInvalidAccess, Code::kInvalidAccess},
      {FileOperation::kOpen, DosError::kAccessDenied, Code::kDosFailure},
      {FileOperation::kOpen, DosError::kInvalidHandle, Code::kDosFailure},
      {FileOperation::kClose, DosError::kInvalidHandle, Code::kInvalidHandle},
      {FileOperation::kClose, DosError::kGeneralFailure, Code::kDosFailure},
      {FileOperation::kDelete, DosError::kFileNotFound, Code::kFileNotFound},
      {FileOperation::kDelete, DosError::kPathNotFound, Code::kFileNotFound},
      {FileOperation::kDelete, DosError::kInvalidHandle, Code::kDosFailure},
      {FileOperation::kOther, DosError::kInvalidHandle, Code::kInvalidHandle},
      {FileOperation::kOther, DosError::kWriteFault, Code::kDosFailure},
      {FileOperation::kOther, DosError::kFileNotFound, Code::kDosFailure},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isam::CodeFromDos(c.error, c.operation), c.code)
        << static_cast<int>(c.operation) << " " << c.error;
  }
  // Whatever the operation: a drive that is not ready, and a sharing or lock conflict.
  for (FileOperation operation :
       {FileOperation::kCreate, FileOperation::kOpen, FileOperation::kClose, FileOperation::kDelete,
        FileOperation::kOther}) {
    EXPECT_EQ(isam::CodeFromDos(DosError::kDriveNotReady, operation), Code::kDriveNotReady);
    EXPECT_EQ(isam::CodeFromDos(DosError::kLockViolation, operation), Code::kDosFailure);
    EXPECT_EQ(isam::CodeFromDos(DosError::kSharingViolation, operation), Code::kDosFailure);
  }
}

}  // namespace
}  // namespace isam_testing
