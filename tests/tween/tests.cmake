salon_test(tween)
