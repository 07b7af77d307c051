-- The slot's own texts, English and Portuguese.
return {
    en = {
        slot_title = "LUCKY REELS",
        slot_spin = "SPIN",
        slot_bet = "BET %d",
        slot_win = "WIN %d",
        slot_error = "Spin failed: %s",
        slot_balance_mismatch = "Balance %d, expected %d",
    },
    pt = {
        slot_title = "ROLOS DA SORTE",
        slot_spin = "GIRAR",
        slot_bet = "APOSTA %d",
        slot_win = "GANHO %d",
        slot_error = "Falha no giro: %s",
        slot_balance_mismatch = "Saldo %d, esperado %d",
    },
}
