/* 訊息: 銷貨單確認 */
INSERT INTO MSGCHT (TYPE,ID,MSG,CREATOR,FLAG) VALUES ('E','100071','%s需大於等於庫存現行年月及大於帳務凍結日期!','PKG',1)
GO
INSERT INTO MSGCHT (TYPE,ID,MSG,CREATOR,FLAG) VALUES ('E','100015','發票號碼的截止編號=已用編號或不存在 ! [單號 期別]:[%s]','PKG',1)
GO
INSERT INTO MSGCHT (TYPE,ID,MSG,CREATOR,FLAG) VALUES ('E','100335','庫存量不足[品號-庫別]:[%s]! 批號庫存量不足[品號-庫別-批號]:[%s]!','PKG',1)
GO
INSERT INTO MSGCHT (TYPE,ID,MSG,CREATOR,FLAG) VALUES ('E','100392','庫存量不足[品號-庫別]:[%s]! 批號庫存量不足[品號-庫別-批號]:[%s]! 庫存包裝量不足[品號-庫別]:[%s]! 批號包裝量不足[品號-庫別-批號]:[%s]!','PKG',1)
GO
INSERT INTO MSGCHT (TYPE,ID,MSG,CREATOR,FLAG) VALUES ('E','200011','單頭本幣銷貨金額+本幣銷貨稅額不能大於結帳單別的發票限定金額%s','PKG',1)
GO
INSERT INTO MSGCHT (TYPE,ID,MSG,CREATOR,FLAG) VALUES ('E','100519','此單據已有銷退單 :[ %s ]! 不可取消確認 !','PKG',1)
GO
INSERT INTO MSGCHT (TYPE,ID,MSG,CREATOR,FLAG) VALUES ('E','100600','代送商不為空白不可取消確認或取消作廢!','PKG',1)
GO
INSERT INTO MSGCHT (TYPE,ID,MSG,CREATOR,FLAG) VALUES ('E','100609','此單據已有派車單:%s 不可取消確認!','PKG',1)
GO
INSERT INTO MSGCHT (TYPE,ID,MSG,CREATOR,FLAG) VALUES ('I','100021','庫存異動明細寫入未異動任何資料: %s','PKG',1)
GO
INSERT INTO MSGCHT (TYPE,ID,MSG,CREATOR,FLAG) VALUES ('I','100022','庫存異動明細刪除未異動任何資料: %s','PKG',1)
GO
/* 訊息: 銷退單確認 */
INSERT INTO MSGCHT (TYPE,ID,MSG,CREATOR,FLAG) VALUES ('E','200008','單頭本幣銷退金額+本幣銷退稅額不能大於結帳單別的發票限定金額%s','PKG',1)
GO
