CREATE TABLE [dbo].[STKMC] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[MC001] [varchar](20) NOT NULL,
	[MC004] [numeric](20, 6) NULL,
	[MC009] [numeric](20, 6) NULL,
	CONSTRAINT [PK_STKMC] PRIMARY KEY CLUSTERED ([MC001]) ON [PRIMARY]
) ON [PRIMARY]
GO
