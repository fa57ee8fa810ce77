// Compiles every contract header on its own so that their layout checks run
// in each build, whether or not a user of the contract is built.
#include "JobProgressRecord.h"
#include "KivEstimateEngine.h"
#include "LUMXCore.h"
#include "LumConverter.h"
#include "LumxConvertJob.h"
#include "OutsideCall.h"
#include "PrintStatusRecord.h"
#include "BatchCvtCfgDlg.h"
#include "TemplateManageDlg.h"
