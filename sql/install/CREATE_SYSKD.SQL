/* 執行結果訊息行 */
CREATE TABLE [dbo].[SYSKD] (
	[KD001] [datetime] NOT NULL,
	[KD002] [varchar](4) NOT NULL,
	[KD003] [varchar](20) NOT NULL,
	[KD004] [varchar](20) NULL,
	[KD005] [varchar](10) NULL,
	[KD006] [varchar](1) NULL,
	[KD007] [varchar](1000) NULL,
	[KD008] [varchar](15) NOT NULL,
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [int] NULL,
	CONSTRAINT [PK_SYSKD] PRIMARY KEY CLUSTERED ([KD001], [KD002], [KD003], [KD008]) ON [PRIMARY]
) ON [PRIMARY]
GO
