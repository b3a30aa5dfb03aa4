// MIG messages, Turnkey folders and the frame of the send and upload jobs.
#pragma once
#include "qn_export.h"
