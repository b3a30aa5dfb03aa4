/* 請款單 */
CREATE TABLE [dbo].[DRVTI] (
	[TI001] [varchar](4) NOT NULL,
	[TI002] [varchar](11) NOT NULL,
	[TI006] [varchar](10) NULL,
	[KEY0] [varchar](2) NULL,
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [int] NULL,
	CONSTRAINT [PK_DRVTI] PRIMARY KEY CLUSTERED ([TI001], [TI002]) ON [PRIMARY]
) ON [PRIMARY]
GO
