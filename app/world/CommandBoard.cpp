/*
 * Holds the one board as a function-local static, made on first call.
 */
#include "app/world/CommandBoard.h"

namespace terrabo {

CommandBoard& commandBoard() {
    static CommandBoard board;
    return board;
}

} // namespace terrabo
