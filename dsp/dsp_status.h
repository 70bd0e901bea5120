// The result of every dsprx_ and dsptx_ operation: 0 for success, otherwise
// an engine or PortAudio status passed through, or -1.
#pragma once

using dsp_status = int;
