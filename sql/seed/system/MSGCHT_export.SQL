/* 訊息: 出貨通知單確認 */
INSERT INTO MSGCHT (TYPE,ID,MSG,CREATOR,FLAG) VALUES ('E','100170','已執行過出貨更新,不可取消確認 !','PKG',1)
GO
