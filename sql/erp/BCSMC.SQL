CREATE TABLE [dbo].[BCSMC] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[MC001] [varchar](40) NOT NULL,
	[MC005] [char](1) NULL,
	[MC006] [char](1) NULL DEFAULT ('N'),
	[MC015] [numeric](20, 6) NULL,
	CONSTRAINT [PK_BCSMC] PRIMARY KEY CLUSTERED ([MC001]) ON [PRIMARY]
) ON [PRIMARY]
GO
