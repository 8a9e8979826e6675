#include "platform/BehaviourTypes.h"
#include "startup/InitialLoading.h"
#include "startup/LoadingHandler.h"
#include "startup/SetResolution.h"

void RegisterGameBehaviours(BehaviourTypes& types) {
    types.Add<InitialLoading>();
    types.Add<SetResolution>();
    types.Add<LoadingHandler>();
}
