// cases follow
